/*
 * Runs the lifecycle steps of components and keeps the flags that decide which step may come next.
 * A component goes through create, enable, start, disable and destroyed; each transition tests the
 * flags, sets its own and only then calls the virtual step, so a step that throws is not repeated
 * and one that re-enters sees the new state. SetEnabled makes the enable and disable transitions
 * at once, while start is queued with the engine and run later. Steps go through Guarded, which
 * turns a standard exception into a log entry.
 */
#include "engine/core/Component.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/EngineInternal.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"

namespace eng {

Component::Component() = default;
Component::~Component() {
  // The frame loop's lists and queue hold raw pointers to components, so one that is listed or
  // queued must be taken out before its memory goes.
  if (dispatchEntry_ || dispatchPending_ >= 0)
    if (Engine* e = Engine::Current()) EngineInternal::ComponentGone(*e, *this);
}

GameObject& Component::gameObject() const {
  if (!owner_) throw NullReferenceError("component is not attached to a scene object");
  return *owner_;
}
// Unlike gameObject(), gives an empty reference instead of throwing when the component has no
// owner.
Ref<GameObject> Component::gameObjectRef() const { return owner_ ? Ref<GameObject>(owner_) : Ref<GameObject>(); }
Transform& Component::transform() const { return gameObject().transform(); }

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

bool Component::CompareTag(std::string_view tag) const { return gameObject().CompareTag(tag); }

namespace {
// Runs one lifecycle step; an error ends that step only, and is logged with what threw.
template <typename F>
void Guarded(Component& c, const char* step, F&& f) {
  // Exceptions not derived from std::exception pass through to the caller.
  try {
    f();
  } catch (const EngineError& e) {
    Log::Error(std::string(e.kind()) + ": " + e.what() + "\n  in " + c.TypeName() + "." + step + " of '" +
               (c.controlBlock() ? c.name() : std::string()) + "'");
  } catch (const std::exception& e) {
    Log::Error(std::string("Error: ") + e.what() + "\n  in " + c.TypeName() + "." + step + " of '" + c.name() + "'");
  }
}
} // namespace

void Component::SetEnabled(bool on) {
  // Setting the same value again does nothing, so OnEnable and OnDisable are not repeated.
  if (!hasEnableSwitch() || enabled_ == on) return;
  enabled_ = on;
  // The frame loop's lists hold disabled components too (the walk skips them), so they stay as
  // they are; the tree's version moves as it always has for components that take steps.
  if (Engine* e = Engine::Current(); e && ComponentCalls::TakesSteps(*this)) EngineInternal::TreeChanged(*e);
  // Before OnCreate, or on an inactive object, only the flag changes; Lifecycle::Enable reads it
  // later.
  if (!owner_ || !owner_->activeInHierarchy() || !created_) return;
  if (on && !enabledCalled_) {
    // Set before the call: if OnEnable calls SetEnabled(false), the inner call finds
    // enabledCalled_ true, clears it and runs OnDisable, so the pair still matches.
    enabledCalled_ = true;
    Guarded(*this, "OnEnable", [&] { OnEnable(); });
    if (!started_ && !startQueued_)
      if (Engine* e = Engine::Current()) EngineInternal::QueueStart(*e, *this);
  } else if (!on && enabledCalled_) {
    enabledCalled_ = false;
    Guarded(*this, "OnDisable", [&] { OnDisable(); });
  }
}

// The lifecycle driver lives here so that it can reach the protected steps.
struct Lifecycle {
  static void Create(Component& c) {
    if (c.created_) return;
    c.created_ = true;
    Guarded(c, "OnCreate", [&] { c.OnCreate(); });
  }
  static void Enable(Component& c) {
    if (!c.enabled_ || c.enabledCalled_ || !c.created_) return;
    if (!c.owner_ || !c.owner_->activeInHierarchy()) return;
    c.enabledCalled_ = true;
    Guarded(c, "OnEnable", [&] { c.OnEnable(); });
    if (!c.started_ && !c.startQueued_)
      if (Engine* e = Engine::Current()) EngineInternal::QueueStart(*e, c);
  }
  static void Disable(Component& c) {
    // Tests neither enabled_ nor the hierarchy, so OnDisable still runs when the object has
    // already become inactive.
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    Guarded(c, "OnDisable", [&] { c.OnDisable(); });
  }
  static void Start(Component& c) {
    // Cleared even when the start is then refused: a component disabled while waiting can be
    // queued again by its next OnEnable.
    c.startQueued_ = false;
    if (c.started_ || !c.isActiveAndEnabled()) return;
    c.started_ = true;
    Guarded(c, "OnStart", [&] { c.OnStart(); });
  }
  static void Destroyed(Component& c) {
    // A component that never ran OnCreate gets no OnDestroyed either.
    if (c.destroyedCalled_ || !c.created_) return;
    c.destroyedCalled_ = true;
    Guarded(c, "OnDestroyed", [&] { c.OnDestroyed(); });
  }
  static void MarkStartQueued(Component& c) { c.startQueued_ = true; }
};

// Lifecycle is defined only in this source file; other code drives the steps through these
// functions.
void LifecycleCreate(Component& c) { Lifecycle::Create(c); }
void LifecycleEnable(Component& c) { Lifecycle::Enable(c); }
void LifecycleDisable(Component& c) { Lifecycle::Disable(c); }
void LifecycleStart(Component& c) { Lifecycle::Start(c); }
void LifecycleDestroyed(Component& c) { Lifecycle::Destroyed(c); }
void LifecycleMarkStartQueued(Component& c) { Lifecycle::MarkStartQueued(c); }

// Does not test whether the component is active or started; DispatchLists::Walk does so first, and
// reads the skip bit afterwards to learn whether the base body ran.
void ComponentCalls::FixedStep(Component& c) {
  Guarded(c, "OnFixedStep", [&] { c.OnFixedStep(); });
}
void ComponentCalls::Frame(Component& c) {
  Guarded(c, "OnFrame", [&] { c.OnFrame(); });
}
void ComponentCalls::LateFrame(Component& c) {
  Guarded(c, "OnLateFrame", [&] { c.OnLateFrame(); });
}
void ComponentCalls::ContactBegin(Component& c, const Collision& col) {
  Guarded(c, "OnContactBegin", [&] { c.OnContactBegin(col); });
}
void ComponentCalls::ContactStay(Component& c, const Collision& col) {
  Guarded(c, "OnContactStay", [&] { c.OnContactStay(col); });
}
void ComponentCalls::ContactEnd(Component& c, const Collision& col) {
  Guarded(c, "OnContactEnd", [&] { c.OnContactEnd(col); });
}
void ComponentCalls::TriggerBegin(Component& c, Collider& o) {
  Guarded(c, "OnTriggerBegin", [&] { c.OnTriggerBegin(o); });
}
void ComponentCalls::TriggerStay(Component& c, Collider& o) {
  Guarded(c, "OnTriggerStay", [&] { c.OnTriggerStay(o); });
}
void ComponentCalls::TriggerEnd(Component& c, Collider& o) {
  Guarded(c, "OnTriggerEnd", [&] { c.OnTriggerEnd(o); });
}
void ComponentCalls::AppPause(Component& c, bool p) {
  Guarded(c, "OnAppPause", [&] { c.OnAppPause(p); });
}
void ComponentCalls::AppFocus(Component& c, bool f) {
  Guarded(c, "OnAppFocus", [&] { c.OnAppFocus(f); });
}
void ComponentCalls::RectDimensionsChanged(Component& c) {
  Guarded(c, "OnRectDimensionsChanged", [&] { c.OnRectDimensionsChanged(); });
}
void ComponentCalls::TransformParentChanged(Component& c) {
  Guarded(c, "OnTransformParentChanged", [&] { c.OnTransformParentChanged(); });
}
void ComponentCalls::CanvasHierarchyChanged(Component& c) {
  Guarded(c, "OnCanvasHierarchyChanged", [&] { c.OnCanvasHierarchyChanged(); });
}

} // namespace eng
