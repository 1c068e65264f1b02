#pragma once
// The real game (base scene and stages) in a fresh headless engine, with the moves of a player.
#include <string>
#include <vector>

#include "engine/core/SceneQueries.hpp"
#include "game/GameManager.hpp"
#include "game/StageChanger.hpp"
#include "tests/common/EngineFixture.hpp"

class GameFixture : public testing_support::EngineFixture {
protected:
  void SetUp() override;
  // The engine's options at SetUp (a test's own assets, for one); pass them to RestartEngine too.
  virtual testing_support::EngineOptions Options() { return {}; }

  // Loads the base scene as the program does; the stage changer picks the first stage.
  void StartGame();
  // Runs until stage `n` is in place and the game is ready for a stroke; false after 10 s.
  bool WaitStage(int n);
  // Runs until the input guard accepts strokes.
  void Settle();
  // Plays the stage's solution stroke (or a tap) and runs until the stage is decided.
  GameManager::State Play(int stage, bool tap = false);
  // A click of pointer `pointerId` through the pointer path on the middle of `g`, then `frames` frames.
  void Click(const eng::GameObject& g, int frames = 3, int pointerId = 0);
  eng::GameObject& Named(const std::string& name);

  eng::Ref<GameManager> Manager() { return eng::FindObjectOfType<GameManager>(); }
  eng::Ref<StageChanger> Changer() { return eng::FindObjectOfType<StageChanger>(); }
  GameManager::State State() { return Manager()->StateType(); }
};
