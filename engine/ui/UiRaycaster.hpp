#pragma once
// The user interface's raycaster for the event system: the front raycast-target graphic under
// a pointer, in front of everything the physics raycaster finds.
#include "engine/input/EventSystem.hpp"

namespace eng {

class UiRaycaster final : public Raycaster {
public:
  bool Raycast(Vector2 screenPoint, RaycastResult& hit) override;
  int sortOrder() const override { return 100; }
};

} // namespace eng
