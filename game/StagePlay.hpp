#pragma once
// Whether the stage scene that holds `self` is being played: the game manager is in play and no
// stage is being replaced (while one loads, the game manager still plays the old one, and the
// new stage's objects must not start on that play). Finds and keeps the managers in the refs.
#include "engine/core/Component.hpp"
#include "engine/core/SceneQueries.hpp"
#include "game/GameManager.hpp"
#include "game/StageChanger.hpp"

inline bool PlayingStageOf(const eng::Component& self, eng::Ref<GameManager>& game, eng::Ref<StageChanger>& changer) {
  if (!game.isAlive()) game = eng::FindObjectOfType<GameManager>();
  if (!changer.isAlive()) changer = eng::FindObjectOfType<StageChanger>();
  if (!game.isAlive() || game->StateType() != GameManager::State::Play) return false;
  return !changer.isAlive() || (!changer->isLoading() && changer->loadedStage() == self.gameObject().scene());
}
