#include "game/TimedGate.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneQueries.hpp"
#include "engine/core/Time.hpp"
#include "engine/physics/Physics.hpp"
#include "game/GameManager.hpp"

using namespace eng;

void TimedGate::OnFrame() {
  if (opened_) return;
  if (!game_.isAlive()) game_ = FindObjectOfType<GameManager>();
  if (!game_.isAlive()) return;
  if (!playing_) {
    if (game_->StateType() != GameManager::State::Play) return;
    playing_ = true;
    openAt_ = Time::time() + OpenAfter;
  }
  if (Time::time() >= openAt_) Open();
}

void TimedGate::Open() {
  opened_ = true;
  for (auto& c : gameObject().GetComponentsInChildren<Collider>()) c->SetEnabled(false);
  for (auto& child : transform().children()) child->gameObject().SetActive(false);
}
