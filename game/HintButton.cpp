/*
 * Counts losses in a row on a stage and, after enough of them, offers a button that shows a
 * rewarded video for each hint level. Level 1 draws the first half of the stored solution stroke
 * as dots, level 2 the whole of it. OnLateFrame turns the watch's events into the counters, then
 * sets the button, reloads the path when the stage changed and places the dots.
 */
#include "game/HintButton.hpp"

#include <algorithm>
#include <filesystem>

#include "engine/core/Assets.hpp"
#include "engine/core/Errors.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneData.hpp"
#include "game/Banner.hpp"
#include "game/Replays.hpp"
#include "game/StageChanger.hpp"
#include "game/UiBuild.hpp"
#include "services/AdManager.hpp"

using namespace eng;

// A missing file quietly means no hint, while a malformed one is logged. Both give an empty list,
// so no dots appear.
std::vector<Vector3> HintButton::Solution(int stage) {
  const std::string rel = track::FileOf(track::Playing(), stage, ".solution.json");
  std::error_code ec;
  if (!std::filesystem::exists(Assets::PathOf(rel), ec)) return {};
  std::vector<Vector3> out;
  try {
    Json j = SceneBuilder::ReadFile(rel);
    if (!j.isObject() || !j.contains("points") || !j["points"].isArray())
      throw DataError(rel + ": expected {\"points\": [[x, y, z], ...]}");
    for (auto& p : j["points"]) {
      if (!p.isArray() || p.size() != 3 || !p[0].isNumber() || !p[1].isNumber() || !p[2].isNumber())
        throw DataError(rel + ": point " + std::to_string(out.size() + 1) + " is not [x, y, z]");
      out.emplace_back(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
    }
  } catch (const DataError& err) {
    Log::Error(std::string(err.what()) + "; no hint for stage " + std::to_string(stage));
    return {};
  }
  return out;
}

// Spreads n points evenly along the stroke's length, both ends included. Lengths 0, 1 and 4 at
// three points with n = 5 give wanted lengths 0, 1, 2, 3, 4; for 2 the segment from 1 to 4 is used
// at u = 1/3.
std::vector<Vector3> HintButton::Resample(const std::vector<Vector3>& stroke, int n) {
  if (stroke.empty() || n <= 0) return {};
  if (stroke.size() == 1 || n == 1) return std::vector<Vector3>(static_cast<size_t>(n), stroke.front());
  std::vector<float> at{0};
  for (size_t i = 1; i < stroke.size(); ++i) at.push_back(at.back() + glm::length(stroke[i] - stroke[i - 1]));
  std::vector<Vector3> out;
  size_t seg = 1;
  for (int k = 0; k < n; ++k) {
    const float want = at.back() * static_cast<float>(k) / static_cast<float>(n - 1);
    while (seg + 1 < stroke.size() && at[seg] < want) ++seg;
    const float len = at[seg] - at[seg - 1];
    // Repeated points make a segment of length 0, which would divide by zero.
    const float u = len > 0 ? std::clamp((want - at[seg - 1]) / len, 0.0f, 1.0f) : 0.0f;
    out.push_back(stroke[seg - 1] + (stroke[seg] - stroke[seg - 1]) * u);
  }
  return out;
}

void HintButton::OnCreate() {
  if (Button.isAlive()) AddTo(Button->OnClickAsObservable().Subscribe([this](const Unit&) { Press(); }), *this);
}

void HintButton::Press() {
  if (level_ >= 2) return;
  Ref<HintButton> self(this);
  // The level rises in the callback, not at the press. Further presses may come before it runs, so
  // the level is capped again there.
  AdManager::Instance()->ShowRewardedVideo([self] {
    if (self.isAlive()) self->level_ = std::min(2, self->level_ + 1);
  });
}

bool HintButton::offered() const { return Button.isAlive() && Button->gameObject().activeSelf(); }

int HintButton::dotsShown() const {
  int n = 0;
  for (const Ref<RectTransform>& d : dots_) n += d.isAlive() && d->gameObject().activeSelf();
  return n;
}

void HintButton::OnLateFrame() {
  const StageFrameEvents ev = watch_.Poll();
  const bool replay = Replays::Watching(); // a play watched again is no try
  // The stage as a key of its own on each track (an Endless stage's is negative).
  const bool endless = watch_.changer().isAlive() && watch_.changer()->track() == track::Id::Endless;
  // Endless stage 3 becomes -3, so its losses and path are not mixed up with those of stage 3 on
  // the other track.
  const int stage = endless ? -ev.stageNo : ev.stageNo;
  if (ev.lost && !replay) {
    // A loss on another stage starts the count at 1 again.
    losses_ = stage == lossStage_ ? losses_ + 1 : 1;
    lossStage_ = stage;
  }
  if (ev.stageShown) {
    level_ = 0; // the path is for one try
    stroked_ = false;
    if (stage != lossStage_) losses_ = 0;
  }
  // Comes after the reset above, so a stroke begun in the frame the stage is shown still counts.
  if (ev.strokeStarted) stroked_ = true;
  if (ev.won && !replay && stage == lossStage_) losses_ = 0;
  const bool covered = MainScreenCovered();
  const bool playing = ev.state == GameManager::State::Init || ev.state == GameManager::State::Play;
  const bool offer = losses_ >= LossesBefore && level_ < 2 && ev.state == GameManager::State::Init && !stroked_ &&
                     !covered && stage == lossStage_;
  if (Button.isAlive() && Button->gameObject().activeSelf() != offer) Button->gameObject().SetActive(offer);
  // The path is kept per stage, so the file is not read each frame. An empty result is kept as
  // well.
  if (level_ > 0 && pathStage_ != stage) {
    pathStage_ = stage;
    const std::vector<Vector3> stroke = Solution(ev.stageNo);
    float length = 0;
    for (size_t i = 1; i < stroke.size(); ++i) length += glm::length(stroke[i] - stroke[i - 1]);
    // Points are one more than gaps: a length of 2 with a spacing of 0.5 gives 4 gaps and 5
    // points. The lower bound of 0.05 keeps a zero spacing from dividing by zero.
    const int n = 1 + std::max(1, static_cast<int>(length / std::max(0.05f, Spacing)));
    path_ = Resample(stroke, n);
  }
  ShowDots(level_ > 0 && playing && !covered);
}

void HintButton::ShowDots(bool on) {
  // Half is rounded up: of 5 points, level 1 shows 3.
  const size_t want = !on ? 0 : level_ >= 2 ? path_.size() : (path_.size() + 1) / 2;
  while (dots_.size() < want)
    dots_.push_back(Ref<RectTransform>(&ui_build::Spot(transform(), "HintDot" + std::to_string(dots_.size() + 1),
                                                       DotSize, Color(1, 1, 1, 0.55f))));
  for (size_t i = 0; i < dots_.size(); ++i) {
    if (!dots_[i].isAlive()) continue;
    Vector2 at;
    // Dots are reused and may outnumber the current path, so i < want must be tested before
    // path_[i] is read.
    const bool show = i < want && ui_build::OnScreen(path_[i], at);
    if (dots_[i]->gameObject().activeSelf() != show) dots_[i]->gameObject().SetActive(show);
    if (show) ui_build::CentreAt(*dots_[i], at);
  }
}
