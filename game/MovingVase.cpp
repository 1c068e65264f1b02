/*
 * Moves a vase by distance travelled, which grows only in play, so after a break it goes on from
 * the same point. OnFrame switches the triggers found in OnStart by the same test that lets the
 * vase move.
 */
#include "game/MovingVase.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneQueries.hpp"
#include "engine/core/Time.hpp"
#include "game/BreakableObject.hpp"
#include "game/StagePlay.hpp"

using namespace eng;

void MovingVase::OnStart() {
  start_ = transform().position();
  vase_ = GetComponent<BreakableObject>();
  for (auto& c : GetComponents<Collider>())
    if (c->isTrigger) triggers_.push_back(c);
  for (auto& t : triggers_) t->SetEnabled(false);
}

Vector3 MovingVase::PositionAt(float travelled) const {
  const float length = glm::length(Offset);
  if (!(length > 0)) return start_;
  // There and back: a saw tooth folded into a triangle wave over twice the length.
  float along = std::fmod(std::max(travelled, 0.0f), 2 * length);
  // With an Offset 4 long, 5 travelled folds to 8 - 5 = 3, three quarters of the way out and
  // heading back.
  if (along > length) along = 2 * length - along;
  return start_ + Offset * (along / length);
}

void MovingVase::OnFrame() {
  const bool moving = PlayingStageOf(*this, game_, changer_) && !(vase_.isAlive() && vase_->IsBreak());
  for (auto& t : triggers_)
    if (t.isAlive() && t->enabled() != moving) t->SetEnabled(moving);
  if (!moving) return;
  travelled_ += Speed * Time::deltaTime();
  transform().SetPosition(PositionAt(travelled_));
}
