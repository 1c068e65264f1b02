#pragma once
// A walker that goes around walls: beside its MoveObject (which keeps walking it as every walker
// walks), it has its navigation agent walk the stage's carved mesh, and at the lift it cuts the
// wall's capsules out of that mesh. So its agent plans around the wall: a dash in front of it
// only makes it step aside, and only a closed pen or a blocked route stops it. Its body is
// tinted `Tint`, so a player can tell it from the plain walkers.
//
// The cut lasts as long as the wall: when the wall goes (the next stroke, a restart, the next
// stage) the mesh is as it was.
#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/navigation/Navigation.hpp"

class WallAvoider : public eng::Component {
public:
  float Margin = 0.1f;                          // world units added to each capsule's radius
  eng::Color Tint{0.92f, 0.3f, 0.72f, 1.0f}; // its body's colour (magenta)

  // Whether this walker cut the current wall out (tests).
  bool carved() const { return carved_; }

protected:
  void OnStart() override;
  void OnFrame() override;

private:
  void Subscribe();
  void OnLift();
  void Paint();

  eng::Ref<eng::NavMeshAgent> agent_;
  bool subscribed_ = false;
  bool subscribing_ = false;
  bool carved_ = false;
};
