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
