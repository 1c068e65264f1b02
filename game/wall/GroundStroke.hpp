#pragma once
// Keeps the wall on the ground: a stroke point is taken only where the ground is under it (a ray
// straight down from above the point hits a collider of an object tagged "Ground", or one of its
// children). Past the board's edge the drawing surface goes on, the ground does not: those points
// are dropped, as over a button. With no ground loaded every point is taken.
#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "game/wall/StrokeFilter.hpp"

class GroundStroke : public eng::Component, public IStrokePointFilter {
public:
  float Height = 50; // world units above the point the ray starts

  bool AllowsPoint(eng::Vector3 world) override;
};
