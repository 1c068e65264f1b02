#pragma once
// The drawable components (cameras, lights, mesh renderers, sprites, particle systems) tell the
// scene renderer here when they start and stop being drawn, so that it keeps its lists as things
// change instead of searching the tree.
//
// The renderer listens through a service of its own engine (see Services.hpp): it sets itself as
// the listener when it is made and clears it when it shuts down. A fresh engine has no listener,
// so the calls do nothing until its renderer exists (which finds what is already there once, when
// it starts), and an engine without a renderer gets no calls at all. With no engine running they
// do nothing either.
#include <cstdint>

#include "engine/core/Services.hpp"

namespace eng {

class Component;

enum class DrawableKind : uint8_t { Camera, Light, Mesh, Sprite, Particles };

class DrawableListener {
public:
  virtual void DrawableJoined(Component& c, DrawableKind k) = 0; // became active and enabled (OnEnable)
  virtual void DrawableLeft(Component& c, DrawableKind k) = 0;   // disabled, deactivated or destroyed
  virtual void DrawableMoved(Component& c, DrawableKind k) = 0;  // its object or one above it changed parent

protected:
  ~DrawableListener() = default;
};

// One per engine: who listens to its drawables (nobody until a renderer says so).
struct DrawableEvents {
  DrawableListener* listener = nullptr;

  static void Joined(Component& c, DrawableKind k) {
    if (DrawableListener* l = Listener()) l->DrawableJoined(c, k);
  }
  static void Left(Component& c, DrawableKind k) {
    if (DrawableListener* l = Listener()) l->DrawableLeft(c, k);
  }
  static void Moved(Component& c, DrawableKind k) {
    if (DrawableListener* l = Listener()) l->DrawableMoved(c, k);
  }

private:
  static DrawableListener* Listener() {
    DrawableEvents* events = FindEngineService<DrawableEvents>();
    return events ? events->listener : nullptr;
  }
};

} // namespace eng
