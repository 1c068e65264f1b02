#pragma once
// Stars for a clear: one to three, from how little wall it took. Three when the wall is within a
// margin of the shortest winning wall known for the stage, two when it uses at most a share of
// the stage's wall budget, one otherwise. The figures come from the stage's info file
// (assets/scenes/stageN.info.json), with defaults:
//   "shortestWin"     the shortest winning wall the rating found, world units
//   "starMargin"      three stars up to shortestWin x (1 + starMargin)      (default 0.2)
//   "starBudgetShare" two stars up to starBudgetShare x the wall budget     (default 0.9)
// The stage's stored solution is a winning wall too: the shorter of it and shortestWin is the
// reference, so a stage not rated yet (or rated before a change made it shorter) still has one.
// The bands keep their order: three stars reach at most halfway from the reference to the
// two-star limit, and two stars at least halfway from the reference to the budget (a budget is
// set a little above the solution). Without a budget two stars go up to twice the reference;
// with no reference at all three stars go up to half the budget, and a stage with neither gives
// three for any clear.
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/StageWatch.hpp"
#include "game/Track.hpp"

namespace stars {

constexpr float kThreeMargin = 0.2f;
constexpr float kTwoBudgetShare = 0.9f;
constexpr float kTwoWithoutBudget = 2.0f;     // times the reference, on a stage without a budget
constexpr float kThreeWithoutReference = 0.5f; // share of the budget, on a stage without a reference
constexpr int kMost = 3;

struct Rule {
  float shortestWin = 0; // 0: not known
  float budget = 0;      // 0: no budget
  float threeMargin = kThreeMargin;
  float twoShare = kTwoBudgetShare;

  // The longest walls that still earn three and two stars (infinity: any).
  float threeUpTo() const;
  float twoUpTo() const;
};

// Stars for a winning wall of `length` world units: 1 to 3.
int Earned(float length, const Rule& rule);

// The length of a wall through these points (the polyline, as the wall budget counts it).
float PathLength(const std::vector<eng::Vector3>& points);

// The rule of stage `stage` with wall budget `budget` (0: none): the info file's figures where it
// has them (a field of the wrong kind or range is reported, naming the file and the field, and
// its default used) and the stored solution's length, cut to the budget.
Rule RuleOf(int stage, float budget);
// The same for a stage of track `t` (the figures from that track's info and solution files);
// the form above takes the track being played.
Rule RuleOf(track::Id t, int stage, float budget);

// The stars of the wall standing now on the loaded stage (the wall manager's accepted points, the
// stage's budget); 0 when there is no wall manager.
int OfCurrentWall(int stage, float* length = nullptr);

} // namespace stars

// A row of kMost stars under `row`, the first `earned` bright and the rest dim; returns the
// labels in order. `size` is the font size of a star.
std::vector<eng::Ref<eng::Text>> BuildStarRow(eng::RectTransform& row, int earned, int size);

// On the "Stage Clear!" banner: when a stage is won, a row of stars under `Row` lights up one
// star after another (a sound each), as many as the clear earned.
class ClearStars : public eng::Component {
public:
  eng::Ref<eng::RectTransform> Row;
  float FirstAfter = 0.45f; // seconds the banner is shown before the first star
  float Interval = 0.4f;    // seconds between two stars
  float PopSeconds = 0.25f; // each star grows in

  int earned() const { return earned_; }
  int lit() const { return lit_; } // stars lit so far
  const std::vector<eng::Ref<eng::Text>>& labels() const { return labels_; }

  static eng::Color Bright();
  static eng::Color Dim();

protected:
  void OnLateFrame() override;

private:
  void Light(int i);
  StageWatch watch_;
  std::vector<eng::Ref<eng::Text>> labels_;
  int earned_ = 0;
  int lit_ = 0;
  float shownFor_ = -1;
};
