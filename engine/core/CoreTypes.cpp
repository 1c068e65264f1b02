#include "engine/core/CoreTypes.hpp"

#include "engine/core/Registry.hpp"

namespace eng {

void RegisterCoreTypes() {
  // The core has no components of its own beyond Transform, which scene files set through an
  // object's position, rotation and scale. Other engine parts register theirs in their own
  // Register*Types functions.
}

} // namespace eng
