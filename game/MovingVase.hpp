#pragma once
// A vase that walks its track: from its start to start + `Offset` and back, again and again, at
// `Speed` units a second, while the stage is in play (not before the lift, not once the stage is
// decided, not once it is broken). The walkers chase it as they chase any vase. It carries a
// kinematic body and a trigger a little larger than its footprint, so it breaks on meeting the
// wall as on meeting a walker: a ring drawn round where it stands, or a line across its track,
// breaks it. Its track is drawn on the ground by the stage. The triggers are on only while its
// stage is played: while a stage loads beside another, the two copies, the old wall and the old
// stage's vases share the physics world, and none of that may break it.
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/physics/Physics.hpp"

class BreakableObject;
class GameManager;
class StageChanger;

class MovingVase : public eng::Component {
public:
  eng::Vector3 Offset{0, 0, 0}; // the far end of the track, from the start (world units)
  float Speed = 1.5f;           // units a second along the track

  // Where the vase is `travelled` units along its track from the start (there and back).
  eng::Vector3 PositionAt(float travelled) const;
  float travelled() const { return travelled_; }

protected:
  void OnStart() override;
  void OnFrame() override;

private:
  eng::Ref<GameManager> game_;
  eng::Ref<StageChanger> changer_;
  eng::Ref<BreakableObject> vase_;
  std::vector<eng::Ref<eng::Collider>> triggers_;
  eng::Vector3 start_{0};
  float travelled_ = 0;
};
