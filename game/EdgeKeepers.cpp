/*
 * Lets the edges enabled last win: they retire those of other scenes, and a keeper once retired
 * does nothing when it is enabled again.
 */
#include "game/EdgeKeepers.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneQueries.hpp"
#include "engine/physics/Physics.hpp"

using namespace eng;

void EdgeKeepers::OnEnable() {
  if (retired_) return;
  const Scene mine = gameObject().scene();
  for (auto& other : FindObjectsOfType<EdgeKeepers>())
    if (other.Get() != this && other->gameObject().scene() != mine) other->Retire();
}

void EdgeKeepers::Retire() {
  retired_ = true;
  for (auto& c : gameObject().GetComponentsInChildren<Collider>(true)) c->SetEnabled(false);
}
