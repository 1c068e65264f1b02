/*
 * Opens a gate once, OpenAfter seconds of game time after PlayingStageOf first holds, by disabling
 * its colliders and deactivating its children.
 */
#include "game/TimedGate.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneQueries.hpp"
#include "engine/core/Time.hpp"
#include "engine/physics/Physics.hpp"
#include "game/StagePlay.hpp"

using namespace eng;

void TimedGate::OnFrame() {
  if (opened_) return;
  if (!playing_) {
    if (!PlayingStageOf(*this, game_, changer_)) return;
    playing_ = true;
    // Set once: play first seen at 12 with OpenAfter 5 opens it at 17.
    openAt_ = Time::time() + OpenAfter;
  }
  if (Time::time() >= openAt_) Open();
}

void TimedGate::Open() {
  opened_ = true;
  for (auto& c : gameObject().GetComponentsInChildren<Collider>()) c->SetEnabled(false);
  for (auto& child : transform().children()) child->gameObject().SetActive(false);
}
