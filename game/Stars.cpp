#include "game/Stars.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/audio/Audio.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/Errors.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneData.hpp"
#include "engine/core/SceneQueries.hpp"
#include "engine/core/Time.hpp"
#include "game/Sound.hpp"
#include "game/UiBuild.hpp"
#include "game/wall/WallBudget.hpp"
#include "game/wall/WallManager.hpp"

using namespace eng;

namespace stars {
namespace {

constexpr float kAny = std::numeric_limits<float>::infinity();

// The info file's number `key` when it is there and in [lo, hi]; else `fallback`, and a field that
// is there but wrong is reported.
float Field(const Json& info, const std::string& rel, const char* key, float lo, float hi, float fallback) {
  if (!info.contains(key)) return fallback;
  const Json& v = info[key];
  const float x = v.isNumber() ? v.get<float>() : std::nanf("");
  if (std::isfinite(x) && x >= lo && x <= hi) return x;
  Log::Error(rel + ": \"" + key + "\" should be a number from " + text::Of(lo) + " to " + text::Of(hi) + ", not " +
             v.dump() + "; the default is used");
  return fallback;
}

// The stored solution's wall: its points as the wall manager takes them (each at least
// `minInterval` from the one before), cut where the budget ends. 0 when there is none.
float SolutionLength(track::Id t, int stage, float budget, float minInterval) {
  const std::string rel = track::FileOf(t, stage, ".solution.json");
  std::error_code ec;
  if (!std::filesystem::exists(Assets::PathOf(rel), ec)) return 0;
  std::vector<Vector3> kept;
  float length = 0;
  try {
    const Json j = SceneBuilder::ReadFile(rel);
    if (!j.isObject() || !j.contains("points") || !j["points"].isArray()) return 0;
    const Json& pts = j["points"];
    for (size_t i = 0; i < pts.size(); ++i) {
      const Json& p = pts[i];
      if (!p.isArray() || p.size() != 3) return 0;
      const Vector3 at(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
      const float step = kept.empty() ? 0 : glm::length(at - kept.back());
      if (!kept.empty() && step < minInterval) continue;
      if (budget > 0 && length + step > budget) break;
      length += step;
      kept.push_back(at);
    }
  } catch (const DataError&) {
    return 0; // the autoplay and the stage checks report a broken solution
  }
  return kept.size() < 2 ? 0 : length;
}

} // namespace

float Rule::threeUpTo() const {
  if (shortestWin <= 0) return budget > 0 ? budget * kThreeWithoutReference : kAny;
  // Never past halfway from the reference to the two-star limit: two stars keep a band of their own.
  return std::min(shortestWin * (1 + threeMargin), 0.5f * (shortestWin + twoUpTo()));
}

float Rule::twoUpTo() const {
  if (budget <= 0) return shortestWin > 0 ? shortestWin * kTwoWithoutBudget : kAny;
  // A budget little above the reference (budgets are set 10-30 % over the solution) still leaves
  // one star a band: two stars reach at least halfway from the reference to the budget.
  return shortestWin > 0 ? std::max(budget * twoShare, 0.5f * (shortestWin + budget)) : budget * twoShare;
}

int Earned(float length, const Rule& rule) {
  if (length <= rule.threeUpTo()) return 3;
  if (length <= rule.twoUpTo()) return 2;
  return 1;
}

float PathLength(const std::vector<Vector3>& points) {
  double sum = 0;
  for (size_t i = 1; i < points.size(); ++i) sum += glm::length(points[i] - points[i - 1]);
  return static_cast<float>(sum);
}

Rule RuleOf(int stage, float budget) { return RuleOf(track::Playing(), stage, budget); }

Rule RuleOf(track::Id t, int stage, float budget) {
  Rule rule;
  rule.budget = budget > 0 ? budget : 0;
  const std::string rel = track::FileOf(t, stage, ".info.json");
  float shortest = 0;
  std::error_code ec;
  if (std::filesystem::exists(Assets::PathOf(rel), ec)) {
    try {
      const Json info = SceneBuilder::ReadFile(rel);
      if (info.isObject()) {
        shortest = Field(info, rel, "shortestWin", 0, 1e6f, 0);
        rule.threeMargin = Field(info, rel, "starMargin", 0, 10, kThreeMargin);
        rule.twoShare = Field(info, rel, "starBudgetShare", 0, 1, kTwoBudgetShare);
      }
    } catch (const DataError&) {
      // The stage select reports a broken info file (StageList::Name); the defaults hold here.
    }
  }
  float minInterval = 1;
  if (Ref<WallManager> walls = FindObjectOfType<WallManager>()) minInterval = walls->MinInterval;
  const float solution = SolutionLength(t, stage, rule.budget, minInterval);
  if (shortest > 0 && solution > 0)
    rule.shortestWin = std::min(shortest, solution);
  else
    rule.shortestWin = std::max(shortest, solution);
  return rule;
}

int OfCurrentWall(int stage, float* length) {
  Ref<WallManager> walls = FindObjectOfType<WallManager>();
  if (!walls.isAlive()) return 0;
  std::vector<Vector3> points;
  points.reserve(walls->PointerPathes.size());
  for (const SplineNodePtr& n : walls->PointerPathes) points.push_back(n->position());
  const float wall = PathLength(points);
  if (length) *length = wall;
  Ref<WallBudget> budget = WallBudget::Current();
  return Earned(wall, RuleOf(stage, budget.isAlive() ? budget->MaxLength : 0));
}

} // namespace stars

std::vector<Ref<Text>> BuildStarRow(RectTransform& row, int earned, int size) {
  std::vector<Ref<Text>> out;
  const float w = row.rect().width / static_cast<float>(stars::kMost);
  const float h = row.rect().height;
  for (int i = 0; i < stars::kMost; ++i) {
    RectTransform& cell = ui_build::Rect(row, "Star" + std::to_string(i + 1), {0, 0.5f},
                                         {w * (static_cast<float>(i) + 0.5f), 0}, {w, h});
    cell.SetPivot({0.5f, 0.5f});
    out.push_back(ui_build::Label(cell, "\xE2\x98\x85", size, i < earned ? ClearStars::Bright() : ClearStars::Dim())); // ★
  }
  return out;
}

Color ClearStars::Bright() { return {1.0f, 0.84f, 0.1f, 1}; }
Color ClearStars::Dim() { return {0.03f, 0.22f, 0.1f, 0.8f}; }

void ClearStars::OnLateFrame() {
  const StageFrameEvents ev = watch_.Poll();
  if (!Row.isAlive()) return;
  if (ev.won) {
    for (auto& l : labels_)
      if (l.isAlive()) Object::Destroy(l->transform().parent()->gameObjectRef());
    float length = 0;
    earned_ = stars::OfCurrentWall(ev.stageNo, &length);
    lit_ = 0;
    shownFor_ = -1;
    // Every star dim at first; each lights up in its turn.
    labels_ = BuildStarRow(*Row, 0, std::max(8, static_cast<int>(Row->rect().height * 0.75f)));
    for (auto& l : labels_) l->transform().SetLocalScale({0.8f, 0.8f, 1});
  }
  if (ev.stageShown) {
    earned_ = lit_ = 0;
    shownFor_ = -1;
  }
  if (!Row->gameObject().activeInHierarchy() || labels_.empty()) return;
  shownFor_ = shownFor_ < 0 ? 0 : shownFor_ + Time::unscaledDeltaTime();
  while (lit_ < earned_ && shownFor_ >= FirstAfter + Interval * static_cast<float>(lit_)) Light(lit_++);
  for (int i = 0; i < lit_ && i < static_cast<int>(labels_.size()); ++i) {
    const float since = shownFor_ - (FirstAfter + Interval * static_cast<float>(i));
    const float t = std::clamp(PopSeconds > 0 ? since / PopSeconds : 1.0f, 0.0f, 1.0f);
    const float s = 0.8f + 0.5f * std::sin(t * 3.14159265f) + 0.2f * t; // up past its size, then settles at 1
    if (labels_[i].isAlive()) labels_[i]->transform().SetLocalScale({s, s, 1});
  }
}

void ClearStars::Light(int i) {
  if (i >= static_cast<int>(labels_.size()) || !labels_[i].isAlive()) return;
  labels_[i]->SetColor(Bright());
  if (Ref<GameSound> sound = FindObjectOfType<GameSound>()) {
    const std::string name = "star" + std::to_string(i + 1);
    if (const AudioClipPtr& clip = sound->Clip(name)) AudioSystem::Get().Play(clip, sound_bank::Volume(name));
  }
}
