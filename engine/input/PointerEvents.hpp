#pragma once
// Pointer events and the interfaces of the objects that receive them.
//
// A component implements the handler interfaces of the events it wants; the event system sends
// each event to the first object, from the hit object up through its parents, that has a
// component implementing the interface. Handlers run on the main thread in the input phase.
#include <cstdint>

#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"

namespace eng {

class Raycaster;

// What a raycaster found under a screen point.
struct RaycastResult {
  Ref<GameObject> gameObject; // empty: nothing was hit
  Raycaster* module = nullptr;
  float distance = 0;       // world units along the ray (0 for screen-space user interface)
  Vector3 worldPosition{0}; // (0, 0, 0) when nothing was hit
  Vector3 worldNormal{0};
  Vector2 screenPosition{0};
  int sortOrder = 0; // of the raycaster: higher is in front
  int depth = 0;     // within a raycaster: higher is in front (user interface)
  bool isValid() const { return gameObject.isAlive(); }
};

enum class PointerButton : int32_t { Left = 0, Right = 1, Middle = 2 };

// One pointer (the mouse, or one finger) as the event system tracks it.
class PointerEventData {
public:
  int pointerId = 0; // -1: mouse; 0, 1, ...: fingers
  PointerButton button = PointerButton::Left;
  Vector2 position{0}; // pixels, origin bottom left
  Vector2 delta{0};    // since the last event of this pointer
  Vector2 pressPosition{0};
  float clickTime = 0; // unscaled time of the last click
  int clickCount = 0;
  bool eligibleForClick = false;
  bool dragging = false;
  bool used = false; // a handler may mark the event used

  RaycastResult pointerCurrentRaycast; // under the pointer now
  RaycastResult pointerPressRaycast;   // under the pointer when it went down
  Ref<GameObject> pointerEnter;        // the object the pointer is over
  Ref<GameObject> pointerPress;        // received the down event (empty if none handled it)
  Ref<GameObject> rawPointerPress;     // hit when the pointer went down
  Ref<GameObject> pointerDrag;         // receives drag events

  void Use() { used = true; }
};

class IPointerEnterHandler {
public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};

} // namespace eng
