#pragma once
// An optional veto on presses that should not start a stroke (the game's StrokeGuard is one).
// The drawing surface asks every active component that implements it at each pointer down; with
// none loaded, every press may draw.
#include "engine/input/PointerEvents.hpp"

class IStrokeFilter {
public:
  virtual ~IStrokeFilter() = default;
  virtual bool AllowsStroke(const eng::PointerEventData& e) = 0;
};

// An optional veto on single points of a stroke (the ground's edge: game/wall/GroundStroke). The
// drawing surface asks every active component that implements it for each position it would
// hand to the wall manager; a refused point is dropped and the stroke goes on.
class IStrokePointFilter {
public:
  virtual ~IStrokePointFilter() = default;
  virtual bool AllowsPoint(eng::Vector3 world) = 0;
};
