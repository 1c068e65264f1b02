#pragma once
// Components: one job each, attached to a scene object. The engine calls the lifecycle steps
// below; a component overrides only the steps it needs.
//
//   OnCreate      when the component first comes to life in an active scene object
//   OnEnable      each time it becomes enabled and active (after OnCreate)
//   OnStart       once, before its first OnFixedStep / OnFrame / OnLateFrame
//   OnFixedStep   every physics step (50 Hz)
//   OnFrame       once per frame
//   OnLateFrame   once per frame, after every OnFrame and the async continuations
//   OnContact*    physics contacts, delivered after each physics step on the main thread
//   OnTrigger*    a collider entered / stayed in / left one of this object's triggers
//   OnAppPause    the application goes into the background (true) or comes back (false)
//   OnAppFocus    the application gains (true) or loses (false) focus
//   OnDisable     each time it stops being enabled and active
//   OnDestroyed   once, when it is destroyed (also when its scene is unloaded)
// Inactive objects and disabled components get no per-frame calls.
#include <memory>
#include <vector>

#include "engine/core/Object.hpp"

namespace eng {

class GameObject;
class Transform;
class Collider;
struct Collision;
struct DispatchEntry;

class Component : public Object {
public:
  Component();
  ~Component() override;

  GameObject& gameObject() const;
  Ref<GameObject> gameObjectRef() const;
  Transform& transform() const;

  // Components without an enable switch (Transform) always report true.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;

  template <typename T>
  Ref<T> GetComponent() const;
  template <typename T>
  std::vector<Ref<T>> GetComponents() const;

  bool CompareTag(std::string_view tag) const;

protected:
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnStart() {}
  // The base bodies of the per-step calls and of the contact and trigger calls mark the call as
  // not overridden, so the frame loop (or contact delivery) stops offering it to this component.
  // An override must not call them.
  virtual void OnFixedStep() { skip_ |= kSkipFixed; }
  virtual void OnFrame() { skip_ |= kSkipFrame; }
  virtual void OnLateFrame() { skip_ |= kSkipLate; }
  virtual void OnContactBegin(const Collision&) { skip_ |= kSkipContactBegin; }
  virtual void OnContactStay(const Collision&) { skip_ |= kSkipContactStay; }
  virtual void OnContactEnd(const Collision&) { skip_ |= kSkipContactEnd; }
  virtual void OnTriggerBegin(Collider&) { skip_ |= kSkipTriggerBegin; }
  virtual void OnTriggerStay(Collider&) { skip_ |= kSkipTriggerStay; }
  virtual void OnTriggerEnd(Collider&) { skip_ |= kSkipTriggerEnd; }
  virtual void OnAppPause(bool /*paused*/) {}
  virtual void OnAppFocus(bool /*focused*/) {}
  virtual void OnRectDimensionsChanged() {}
  virtual void OnTransformParentChanged() {}
  // An enabled canvas on this object or above it came or went: which canvas is the root may
  // have changed.
  virtual void OnCanvasHierarchyChanged() {}
  virtual void OnDestroyed() {}
  // False for components that have no enable switch of their own.
  virtual bool hasEnableSwitch() const { return true; }
  // True for a type known to leave all three per-step calls alone; it is then never offered them
  // and adding, moving or removing it leaves the frame loop's lists as they are. Answer for the
  // exact type only (typeid(*this) == typeid(Self)): a subclass may override the calls.
  virtual bool declaresNoPerStepCalls() const { return false; }

private:
  friend class GameObject;
  friend class Engine;
  friend class DispatchLists;
  friend class ComponentCalls;
  friend struct Lifecycle;
  friend class SceneBuilder;
  static constexpr uint16_t kSkipFixed = 1, kSkipFrame = 2, kSkipLate = 4;
  static constexpr uint16_t kSkipContactBegin = 8, kSkipContactStay = 16, kSkipContactEnd = 32;
  static constexpr uint16_t kSkipTriggerBegin = 64, kSkipTriggerStay = 128, kSkipTriggerEnd = 256;

  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;       // OnCreate ran
  bool enabledCalled_ = false; // OnEnable ran without a matching OnDisable
  bool started_ = false;       // OnStart ran
  bool startQueued_ = false;
  bool destroyedCalled_ = false;
  uint16_t skip_ = 0;
  // Where the component stands among the components of its object (larger: later), and the frame
  // loop's record of it: its entry in the per-step lists, and its place in the list of components
  // to look at again before the next walk (-1: none). Kept by the engine (Engine.cpp).
  uint32_t orderSeq_ = 0;
  int32_t dispatchPending_ = -1;
  DispatchEntry* dispatchEntry_ = nullptr;
};

// The call points the engine and its subsystems use to run lifecycle steps of components.
// Every call is guarded: an error is logged with what threw, and the caller goes on.
class ComponentCalls {
public:
  static void FixedStep(Component& c);
  static void Frame(Component& c);
  static void LateFrame(Component& c);
  static void ContactBegin(Component& c, const Collision& col);
  static void ContactStay(Component& c, const Collision& col);
  static void ContactEnd(Component& c, const Collision& col);
  static void TriggerBegin(Component& c, Collider& other);
  static void TriggerStay(Component& c, Collider& other);
  static void TriggerEnd(Component& c, Collider& other);
  static void AppPause(Component& c, bool paused);
  static void AppFocus(Component& c, bool focused);
  static void RectDimensionsChanged(Component& c);
  static void TransformParentChanged(Component& c);
  static void CanvasHierarchyChanged(Component& c);
  static bool SkipsFixed(const Component& c) { return c.skip_ & Component::kSkipFixed; }
  static bool SkipsFrame(const Component& c) { return c.skip_ & Component::kSkipFrame; }
  static bool SkipsLate(const Component& c) { return c.skip_ & Component::kSkipLate; }
  // Whether contact delivery still offers the component this contact (trigger false) or trigger
  // call of `phase` (0 begin, 1 stay, 2 end).
  static bool HearsContact(const Component& c, bool trigger, int phase) {
    const uint16_t first = trigger ? Component::kSkipTriggerBegin : Component::kSkipContactBegin;
    return !(c.skip_ & (first << phase));
  }
  static bool Started(const Component& c) { return c.started_; }
  // Marks the per-step calls a type declares it leaves alone as skipped from the start.
  static void PresetSkips(Component& c) {
    if (c.declaresNoPerStepCalls()) c.skip_ |= Component::kSkipFixed | Component::kSkipFrame | Component::kSkipLate;
  }
  // Whether the frame loop may still offer it a per-step call (it is in, or may enter, its lists).
  static bool TakesSteps(const Component& c) { return !(SkipsFixed(c) && SkipsFrame(c) && SkipsLate(c)); }
};

} // namespace eng
