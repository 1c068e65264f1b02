#pragma once
// The player's progress: the highest cleared stage, kept in the stored preferences. Saved at once
// (the atomic save) when a stage is cleared; PreferencesSaver saves again on pause.
#include "engine/core/Component.hpp"
#include "game/StageWatch.hpp"

class Progress {
public:
  static constexpr const char* kHighestClearedKey = "progress.highestCleared";

  // 0 on a fresh install.
  static int HighestCleared();
  // Raises the record to `stage` (never lowers it) and saves at once.
  static void MarkCleared(int stage);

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
