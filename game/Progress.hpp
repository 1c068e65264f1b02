#pragma once
// The player's progress: the highest cleared stage and the best stars of each stage, kept in the
// stored preferences. Saved at once (the atomic save) when a stage is cleared; PreferencesSaver
// saves again on pause. Progress saved before stars existed has no star entries: its cleared
// stages read as cleared with no stars yet.
#include <string>

#include "engine/core/Component.hpp"
#include "game/StageWatch.hpp"

class Progress {
public:
  static constexpr const char* kHighestClearedKey = "progress.highestCleared";

  // 0 on a fresh install.
  static int HighestCleared();
  // "progress.stars.N": the best stars of stage N.
  static std::string StarsKey(int stage);

  // Raises the record to `stage` (never lowers it) and the stage's best to `stars` (never lowers
  // it; 0 records no stars), and saves at once.
  static void MarkCleared(int stage, int stars = 0);
  // The best stars a clear of `stage` has earned: 0 to 3 (0: never cleared, or cleared before
  // stars were kept). A stored value out of range reads as the nearest in range.
  static int BestStars(int stage);

  enum class StageState { Cleared, Open, Locked };
  // Cleared up to the record; the stage after the record is open; later ones are locked.
  static StageState StateOf(int stage);
  // Where a cold start continues: the first uncleared stage of the build; 1 on a fresh install.
  // With every stage cleared, the last one (and `allCleared` true).
  static int ContinueStage(bool* allCleared = nullptr);
};

// In the base scene: sets the stage changer's first stage from the progress at creation, and
// records each cleared stage.
class ProgressKeeper : public eng::Component {
public:
  // Set at creation when every stage was already cleared (the ending opens then).
  bool startedAllCleared() const { return allCleared_; }

protected:
  void OnCreate() override;
  void OnLateFrame() override;

private:
  StageWatch watch_;
  bool allCleared_ = false;
};
