#pragma once
// What changed in the game since the last look: a stage put in place, stroke points, breaks,
// the stage won or lost. The additions (sounds, progress, the banner, the input guard...) look
// once per frame, in their late step, after the game manager decided and the loads finished.
#include "engine/core/Object.hpp"
#include "game/GameManager.hpp"

class StageChanger;
class WallManager;

struct StageFrameEvents {
  bool stageShown = false;    // a loading sequence put a stage in place
  bool strokeStarted = false; // the first point of this stage's stroke
  int strokePoints = 0;       // points the stroke gained
  int breaks = 0;             // targets that broke
  bool inkOut = false;        // the stroke reached the stage's wall budget
  bool won = false;           // the state turned Win
  bool lost = false;          // the state turned Lose
  int stageNo = 0;            // the current stage (0: no stage changer)
  GameManager::State state = GameManager::State::Init;
};

class StageWatch {
public:
  // Compares with the last call. Finds the singletons itself (no error line when they are absent).
  StageFrameEvents Poll();

  eng::Ref<GameManager> manager();
  eng::Ref<StageChanger> changer();
  eng::Ref<WallManager> wallManager();

private:
  eng::Ref<GameManager> manager_;
  eng::Ref<StageChanger> changer_;
  eng::Ref<WallManager> wall_;
  int loads_ = 0;
  size_t points_ = 0;
  bool stroked_ = false;
  int broken_ = 0;
  bool full_ = false;
  GameManager::State state_ = GameManager::State::Init;
};
