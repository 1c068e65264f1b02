#pragma once
// The drawable components (cameras, lights, mesh renderers, sprites, particle systems) tell the
// scene renderer here when they start and stop being drawn, so that it keeps its lists as things
// change instead of searching the tree. The renderer sets the calls when it is made; until then
// they do nothing (it finds what is already there once, when it starts).
#include <cstdint>

namespace eng {

class Component;

enum class DrawableKind : uint8_t { Camera, Light, Mesh, Sprite, Particles };

struct DrawableEvents {
  using Call = void (*)(Component&, DrawableKind);
  inline static Call joined = nullptr; // became active and enabled (OnEnable)
  inline static Call left = nullptr;   // disabled, deactivated or destroyed (OnDisable, OnDestroyed)
  inline static Call moved = nullptr;  // its object or one above it changed parent

  static void Joined(Component& c, DrawableKind k) {
    if (joined) joined(c, k);
  }
  static void Left(Component& c, DrawableKind k) {
    if (left) left(c, k);
  }
  static void Moved(Component& c, DrawableKind k) {
    if (moved) moved(c, k);
  }
};

} // namespace eng
