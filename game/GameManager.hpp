#pragma once
// Keeps the game state of the current stage: gives every walker a destination each frame,
// starts play when the stroke ends, and decides win and loss during play.
#include <optional>
#include <vector>

#include "engine/core/Reactive.hpp"
#include "toolkit/Singleton.hpp"

class MoveObject;
class BreakableObject;
class WallManager;

class GameManager : public Quorvel::SingletonComponent<GameManager> {
public:
  enum class State { Init = 0, Play = 1, Win = 2, Lose = 3 };

  State StateType() const { return stateType_; }

  // Set in the scene: the wall manager whose end-of-drawing flag starts play.
  eng::Ref<::WallManager> WallManager;

  // After a new stage scene is in place: state Init, wall cleared.
  void ClearStage();
  // Right after ClearStage: collects the walkers and targets of all loaded scenes.
  void InitialStage();
  // Before a stage scene is loaded: the old walkers stop touching anything.
  void WillStopStage();

  // What the game manager holds (tests, autoplay).
  const std::vector<eng::Ref<MoveObject>>* moveObjects() const { return MoveObjects ? &*MoveObjects : nullptr; }
  const std::vector<eng::Ref<BreakableObject>>* breakableObjects() const {
    return BreakableObjects ? &*BreakableObjects : nullptr;
  }

protected:
  void OnCreate() override;
  void OnFrame() override;

private:
  void SetMoveDir();
  void CheckGameClear();
  void CheckGameOver();
  void OnStartPlay();

  State stateType_ = State::Init;
  // "No array" (before the first InitialStage) differs from an empty one.
  std::optional<std::vector<eng::Ref<MoveObject>>> MoveObjects;
  std::optional<std::vector<eng::Ref<BreakableObject>>> BreakableObjects;
};

// A stage scene's record of its fireworks, switched on when the stage is won.
class StageSceneManager : public eng::Component {
public:
  eng::Ref<eng::GameObject> Hanabi;
};
