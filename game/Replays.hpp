#pragma once
// Records every play of the running game as a replay record and plays one again.
//
// An engine system, so both sides run in the input phase right after the pointer's events, as a
// finger's points do: frames count from the input phase in which a loading sequence had put the
// stage in place. Recording polls the wall manager (its accepted points, the lift) and the game
// manager (the result, after the frame's per-frame steps); a decided play becomes the stage's
// last play and joins the history in the player's data folder (in headless runs only when
// `keepHeadlessOnDisk` is set: their data folders are scratch). Playing loads the record's stage again,
// then hands the recorded points to the wall manager on their frames and lifts on the lift's
// frame: the wall grows as it was drawn, the walkers set off as they did. Its frames count from
// the frame at which the physics steps are where they were when the recorded stage was ready
// (at most a few frames after it is ready), so both see the same steps on the same frames. While it plays nothing
// is recorded, strokes are refused (ReplayControls) and any press ends it.
#include <optional>
#include <string>

#include "engine/core/EngineSystem.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Reactive.hpp"
#include "game/ReplayHistory.hpp"
#include "game/ReplayLink.hpp"

class StageChanger;
class WallManager;
class GameManager;

class Replays final : public eng::EngineSystem {
public:
  enum class Phase { Idle, Loading, Aligning, Playing, Finished };

  static Replays& Get();  // the running engine's
  static Replays* Find(); // null when no engine or none made yet
  // The play on screen is a replay (loading, playing or just finished): watching it again earns
  // no progress or stars and counts no loss.
  static bool Watching();

  // The program's version and platform written into records.
  static std::string ProgramVersion();
  static std::string Platform();

  // The last decided play (of any stage, or of `stage`); none before the first.
  const std::optional<replay::Record>& last() const { return last_; }
  std::optional<replay::Record> lastOf(int stage) const;
  // The history file (replays.txt beside the stored preferences), read on first use.
  replay::History& history();
  bool keepHeadlessOnDisk = false;

  // Plays `r`: loads its stage again (with `reload`; without, the next stage put in place is
  // used, as a run that loads the stage itself does), then its stroke. `speed` frames are run per
  // shown frame by the window (1 to 8). Ignored while a stage is loading.
  void Play(const replay::Record& r, int speed = 1, bool reload = true);
  // Ends a replay; with `restart` the stage is loaded again for a new try.
  void Stop(bool restart);
  Phase phase() const { return phase_; }
  bool active() const { return phase_ == Phase::Loading || phase_ == Phase::Aligning || phase_ == Phase::Playing; }
  int speed() const { return active() ? speed_ : 1; }
  const replay::Record& playing() const { return playing_; }
  // After Finished: what the replay reached (result and frame since the stage was ready).
  replay::Result reached() const { return reached_; }
  uint32_t reachedFrame() const { return reachedFrame_; }
  bool differs() const { return phase_ == Phase::Finished && reached_ != playing_.result; }
  // Frames since the stage was ready (the current play or replay); -1 before.
  int64_t frameInStage() const;

  void Input() override;
  void FixedStep(float dt) override;
  void AfterFrame() override;
  void Shutdown() override;

private:
  eng::Ref<StageChanger> changer();
  eng::Ref<WallManager> wall();
  eng::Ref<GameManager> manager();
  void Record(WallManager& w, int64_t rel);
  void Feed(WallManager& w, int64_t rel);
  void Decided(replay::Result r, uint32_t frame);
  void WatchPresses();

  eng::Ref<StageChanger> changer_;
  eng::Ref<WallManager> wall_;
  eng::Ref<GameManager> manager_;
  int seenLoads_ = 0;
  int stepsLastFrame_ = 1;
  uint32_t stepPhase_ = 0; // frames since the last one without a physics step
  int aligningFor_ = 0;
  int64_t readyFrame_ = -1;
  bool open_ = false;    // a stage is in place and its play not decided yet
  replay::Record current_;
  std::optional<replay::Record> last_;
  std::optional<replay::History> history_;

  Phase phase_ = Phase::Idle;
  replay::Record playing_;
  int speed_ = 1;
  size_t fed_ = 0;
  bool lifted_ = false;
  bool stopAsked_ = false;
  replay::Result reached_ = replay::Result::None;
  uint32_t reachedFrame_ = 0;
  eng::DisposablePtr pressWatch_;
};
