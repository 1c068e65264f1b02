/*
 * Keeps the cleared record and the best stars in the preferences and derives from the record which
 * stages are open and where to continue. ProgressKeeper uses this at creation, to hand the stage
 * changer its first stage, and on a won frame, to store the stars of the current wall.
 */
#include "game/Progress.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Scene.hpp"
#include "game/Endless.hpp"
#include "game/Replays.hpp"
#include "game/StageChanger.hpp"
#include "game/StageList.hpp"
#include "game/Stars.hpp"

using namespace eng;

int Progress::HighestCleared() { return std::max(0, Prefs::GetInt(kHighestClearedKey, 0)); }

std::string Progress::StarsKey(int stage) { return "progress.stars." + std::to_string(stage); }

int Progress::BestStars(int stage) { return std::clamp(Prefs::GetInt(StarsKey(stage), 0), 0, stars::kMost); }

// Record and stars rise separately: clearing stage 3 again under a record of 5 can better its
// stars alone. Save runs only if one of them rose.
void Progress::MarkCleared(int stage, int earned) {
  bool changed = false;
  if (stage > HighestCleared()) {
    Prefs::SetInt(kHighestClearedKey, stage);
    changed = true;
  }
  earned = std::clamp(earned, 0, stars::kMost);
  if (earned > BestStars(stage)) {
    Prefs::SetInt(StarsKey(stage), earned);
    changed = true;
  }
  if (changed) Prefs::Save();
}

// With a record of 3 and stages 1, 2, 3, 5 and 6, stage 5 is open and 6 is locked; this needs
// Numbers() in rising order.
Progress::StageState Progress::StateOf(int stage) {
  const int best = HighestCleared();
  if (stage <= best) return StageState::Cleared;
  // The first stage of the build after the record is open, whatever its number.
  for (int n : StageList::Numbers())
    if (n > best) return n == stage ? StageState::Open : StageState::Locked;
  return StageState::Locked;
}

int Progress::ContinueStage(bool* allCleared) {
  const int best = HighestCleared();
  const std::vector<int> stages = StageList::Numbers();
  if (allCleared) *allCleared = false;
  for (int n : stages)
    if (n > best) return n;
  if (stages.empty()) return 1;
  if (allCleared) *allCleared = best > 0;
  return stages.back();
}

void ProgressKeeper::OnCreate() {
  // A stage scene opened beside the base scene is played as it is.
  for (int i = 0; i < SceneManager::sceneCount(); ++i)
    if (SceneManager::GetSceneAt(i).name().rfind("stage", 0) == 0) return;
  const int stage = Progress::ContinueStage(&allCleared_);
  // For stage 1 the changer's own start is left as it is.
  if (stage == 1) return;
  if (Ref<StageChanger> c = watch_.changer()) {
    c->SetStartStage(stage);
    Log::InfoFormat("Progress: continuing at stage{0}", stage);
  }
}

void ProgressKeeper::OnLateFrame() {
  const StageFrameEvents ev = watch_.Poll();
  // A win seen while a replay is watched records nothing.
  if (!ev.won || Replays::Watching()) return;
  float length = 0;
  const int earned = stars::OfCurrentWall(ev.stageNo, &length);
  Log::InfoFormat("Stars: {0} for a wall of {1}", earned, std::round(length * 100) / 100);
  if (Ref<StageChanger> c = watch_.changer(); c && c->track() == track::Id::Endless)
    endless::MarkCleared(ev.stageNo, earned);
  else
    Progress::MarkCleared(ev.stageNo, earned);
}
