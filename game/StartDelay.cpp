#include "game/StartDelay.hpp"

#include <algorithm>

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneQueries.hpp"
#include "engine/core/Time.hpp"
#include "game/wall/EnabledList.hpp"
#include "game/wall/WallManager.hpp"

using namespace eng;

void StartDelay::OnEnable() { EnabledList<StartDelay>::Join(this); }
void StartDelay::OnDisable() { EnabledList<StartDelay>::Leave(this); }
size_t StartDelay::EnabledCount() { return EnabledList<StartDelay>::Count(); }
Ref<StartDelay> StartDelay::OnlyEnabled() {
  return EnabledList<StartDelay>::Count() == 1 ? EnabledList<StartDelay>::First() : Ref<StartDelay>();
}

void StartDelay::OnStart() {
  mover_ = GetComponent<MoveObject>();
  Subscribe();
}

// The wall manager lives in the base scene, which may arrive a frame after the stage.
void StartDelay::Subscribe() {
  if (subscribed_) return;
  Ref<WallManager> manager = FindObjectOfType<WallManager>();
  if (manager.isNull()) return;
  subscribed_ = true;
  // The game manager subscribed when the base scene was made, so by the time this runs it has
  // already set every walker of the stage walking.
  AddTo(manager->OnEndDrawAsObservable().Where([](const bool& v) { return v; }).Subscribe([this](const bool&) {
    OnPlayStarts();
  }),
        *this);
}

void StartDelay::OnPlayStarts() {
  // The flag may still be up from the previous stage when this subscribes: a walker that the
  // game manager has not set walking is not starting play.
  if (mover_.isNull() || !mover_->IsMove() || !(Delay > 0)) return;
  mover_->SetIsMove(false);
  holding_ = true;
  releaseAt_ = Time::time() + Delay;
}

float StartDelay::remaining() const { return holding_ ? std::max(0.0f, releaseAt_ - Time::time()) : 0.0f; }

void StartDelay::OnFrame() {
  Subscribe();
  if (holding_ && Time::time() >= releaseAt_) {
    holding_ = false;
    mover_->StartMove();
  }
}
