#pragma once
// The rating's walker-centred stroke families: the cheap recipes a player finds by watching the
// walkers rather than the vases. Loops and rectangles round all walkers, round each group and
// round every group in one stroke; dashes, arcs and cups in front of each walker on the way it
// walks, joined in one stroke in several orders; and the first and last parts of the stored
// solution. Every stroke fits the stage's wall budget (longer ones are counted, not played).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/Rating.hpp"
#include "engine/core/Math.hpp"

namespace app {

// The walker-centred families, in table order (after RatingFamilies()).
const std::vector<std::string>& WalkerFamilies();
// RatingFamilies() then WalkerFamilies(): every family of the rating table.
const std::vector<std::string>& TableFamilies();

// What the walker-centred families draw around, read from a stage by SurveyWalkers.
struct WalkerLayout {
  std::vector<eng::Vector2> walkers;            // start positions (x, z)
  std::vector<std::vector<eng::Vector2>> paths; // each walker's walk when nothing stands in its way
  std::vector<eng::Vector2> targets;            // the breakable objects (x, z)
  std::vector<eng::Vector2> solution;           // the stored solution's points; empty without one
  float budget = 0;                             // the stage's longest wall; 0: no limit
};

// Strokes of the walker-centred families, each no longer than the budget. `overBudget` (when
// given) counts per family the strokes left out for being longer. `quick` keeps fewer sizes.
std::vector<StrokeCase> WalkerStrokes(const WalkerLayout& layout, bool quick, std::map<std::string, int>* overBudget = nullptr);

// The walkers of a stage and the way each walks when nothing stands in its way (traced on a
// play with a tap, until the first vase breaks or `maxSeconds`), its wall budget and the stored
// solution. False with `error` when the stage does not load.
bool SurveyWalkers(int stage, WalkerLayout& layout, std::string& error, const RateOptions& options);

// Where a walker is after walking `d` along its traced way, and which way it goes there. Past
// the traced way (or without one) it is taken to go straight for its nearest target.
struct OnPath {
  eng::Vector2 at, dir;
};
OnPath WalkerAhead(const WalkerLayout& layout, size_t walker, float d);

// Groups of walkers for loops: walkers closer than `link` to one another (through a chain of
// such neighbours) form one group. Each group lists walker indices, ascending; groups ordered by
// their first walker.
std::vector<std::vector<size_t>> WalkerGroups(const std::vector<eng::Vector2>& walkers, float link);

// The length of a stroke along its points.
float StrokeLength(const std::vector<eng::Vector3>& stroke);
// A smooth (Catmull-Rom) curve through `control`, as finger samples at most kStrokeStep apart.
std::vector<eng::Vector2> SmoothThrough(const std::vector<eng::Vector2>& control);
// The first `length` world units of a stroke (all of it when shorter).
std::vector<eng::Vector3> CutToLength(const std::vector<eng::Vector3>& stroke, float length);

// The ways a solution is drawn off to check it: half a unit along +x, -x, +z and -z (a finger is
// not exact).
struct SolutionShift {
  const char* name;
  eng::Vector3 by;
};
inline const SolutionShift kSolutionShifts[] = {
    {"+x", {0.5f, 0, 0}}, {"-x", {-0.5f, 0, 0}}, {"+z", {0, 0, 0.5f}}, {"-z", {0, 0, -0.5f}}};
// `solution` moved by `shift`.
std::vector<eng::Vector3> Shifted(const std::vector<eng::Vector3>& solution, const SolutionShift& shift);

} // namespace app
