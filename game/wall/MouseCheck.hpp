#pragma once
// On the drawing surface: lets exactly one pointer draw at a time and hands that pointer's
// world positions to the wall manager: those whose ray hits the surface and that no point filter
// (IStrokePointFilter: the ground's edge) refuses.
#include <cstdint>
#include <set>

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/input/PointerEvents.hpp"

class MouseCheck : public eng::Component,
                   public eng::IPointerDownHandler,
                   public eng::IDragHandler,
                   public eng::IPointerUpHandler {
public:
  std::set<int32_t> PointerIDs; // the drawing pointer; never more than one

  void OnPointerDown(eng::PointerEventData& e) override;
  void OnDrag(eng::PointerEventData& e) override;
  void OnPointerUp(eng::PointerEventData& e) override;

private:
  // The ray hit this object or one of its children (the drawing surface's colliders).
  bool HitsSurface(const eng::RaycastResult& hit) const;
  // No point filter (the ground's edge) refuses the point.
  bool OnGround(eng::Vector3 point) const;
};
