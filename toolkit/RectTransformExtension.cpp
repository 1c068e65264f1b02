/*
 * Edits single components of a RectTransform's layout properties and maps points between a rect
 * and the screen. Setters overwrite a component and adders shift it, with the right and top edges
 * sign-flipped. The conversions branch on the canvas's render mode: overlay treats world
 * coordinates as screen coordinates, while the camera and world-space modes go through the
 * canvas's event camera. Nothing is kept here between calls; the canvas cache used by
 * GetRootCanvas belongs to the caller.
 */
#include "toolkit/RectTransformExtension.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/RectTransformUtility.hpp"
#include "toolkit/ScreenUtil.hpp"

namespace Quorvel {

using eng::RectTransform;
using eng::Vector2;
using eng::Vector3;

// Each setter and adder reads the whole two-component property, replaces one component and
// writes the whole property back.
void RectTransformExtension::SetX(RectTransform& rt, float value) {
  Vector2 v = rt.anchoredPosition();
  v.x = value;
  rt.SetAnchoredPosition(v);
}
void RectTransformExtension::SetY(RectTransform& rt, float value) {
  Vector2 v = rt.anchoredPosition();
  v.y = value;
  rt.SetAnchoredPosition(v);
}
// The value goes into sizeDelta as given; rect() is not consulted, so nothing is compensated for
// stretched anchors.
void RectTransformExtension::SetWidth(RectTransform& rt, float value) {
  Vector2 v = rt.sizeDelta();
  v.x = value;
  rt.SetSizeDelta(v);
}
void RectTransformExtension::SetHeight(RectTransform& rt, float value) {
  Vector2 v = rt.sizeDelta();
  v.y = value;
  rt.SetSizeDelta(v);
}
void RectTransformExtension::SetLeft(RectTransform& rt, float value) {
  Vector2 v = rt.offsetMin();
  v.x = value;
  rt.SetOffsetMin(v);
}
void RectTransformExtension::SetBottom(RectTransform& rt, float value) {
  Vector2 v = rt.offsetMin();
  v.y = value;
  rt.SetOffsetMin(v);
}
void RectTransformExtension::SetRight(RectTransform& rt, float value) {
  Vector2 v = rt.offsetMax();
  // Right is an inset, so its sign is flipped: SetRight with 10 stores offsetMax.x = -10.
  v.x = -value;
  rt.SetOffsetMax(v);
}
void RectTransformExtension::SetTop(RectTransform& rt, float value) {
  Vector2 v = rt.offsetMax();
  v.y = -value;
  rt.SetOffsetMax(v);
}

void RectTransformExtension::AddX(RectTransform& rt, float value) {
  Vector2 v = rt.anchoredPosition();
  v.x = v.x + value;
  rt.SetAnchoredPosition(v);
}
void RectTransformExtension::AddY(RectTransform& rt, float value) {
  Vector2 v = rt.anchoredPosition();
  v.y = v.y + value;
  rt.SetAnchoredPosition(v);
}
void RectTransformExtension::AddWidth(RectTransform& rt, float value) {
  Vector2 v = rt.sizeDelta();
  v.x = v.x + value;
  rt.SetSizeDelta(v);
}
void RectTransformExtension::AddHeight(RectTransform& rt, float value) {
  Vector2 v = rt.sizeDelta();
  v.y = v.y + value;
  rt.SetSizeDelta(v);
}
void RectTransformExtension::AddLeft(RectTransform& rt, float value) {
  Vector2 v = rt.offsetMin();
  v.x = v.x + value;
  rt.SetOffsetMin(v);
}
void RectTransformExtension::AddBottom(RectTransform& rt, float value) {
  Vector2 v = rt.offsetMin();
  v.y = v.y + value;
  rt.SetOffsetMin(v);
}
void RectTransformExtension::AddRight(RectTransform& rt, float value) {
  Vector2 v = rt.offsetMax();
  // Subtracting keeps the inset convention of SetRight: with offsetMax.x at -10, adding 5 gives
  // -15, an inset of 15.
  v.x = v.x - value;
  rt.SetOffsetMax(v);
}
void RectTransformExtension::AddTop(RectTransform& rt, float value) {
  Vector2 v = rt.offsetMax();
  v.y = v.y - value;
  rt.SetOffsetMax(v);
}

Vector3 RectTransformExtension::ScreenPositionToPosition(const RectTransform& rt, const eng::Canvas& canvas,
                                                         Vector2 screenPosition) {
  Vector3 result(0);
  switch (canvas.renderMode) {
  case eng::RenderMode::ScreenSpaceOverlay:
    result = rt.InverseTransformPoint({screenPosition.x, screenPosition.y, 0});
    break;
  case eng::RenderMode::ScreenSpaceCamera: {
    Vector2 local(0);
    eng::RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, screenPosition, canvas.eventCamera(), local);
    eng::Rect r = rt.rect();
    Vector2 pivot = rt.pivot();
    // Moves the origin from the pivot to the rect's lower-left corner. With width 200, pivot.x 0.5
    // and local.x -30, the result is -30 + 100 = 70.
    result = {local.x + r.width * pivot.x, local.y + r.height * pivot.y, 0};
    break;
  }
  case eng::RenderMode::WorldSpace: {
    // Copied to the result only when the conversion succeeds; otherwise the caller gets the zero
    // vector, so zero can also mean that no point was found.
    Vector3 world(0);
    // The camera GetScreenPosition maps through (the main camera when none is assigned), so that
    // the two are each other's inverse.
    if (eng::RectTransformUtility::ScreenPointToWorldPointInRectangle(rt, screenPosition, canvas.eventCamera(), world))
      result = world;
    break;
  }
  default:
    break;
  }
  return result;
}

// The slot is trusted while its canvas is alive and still a root, so moving the rect under another
// root canvas does not refresh it; clear the slot to force a new search. When no canvas is found
// the slot stays empty and the next call searches again.
eng::Ref<eng::Canvas> RectTransformExtension::GetRootCanvas(const RectTransform& rt, eng::Ref<eng::Canvas>& instance) {
  if (instance.isAlive() && instance->isRootCanvas()) return instance;
  instance = rt.gameObject().GetComponentInParent<eng::Canvas>();
  if (instance.isAlive() && !instance->isRootCanvas()) instance = instance->rootCanvas();
  return instance;
}

Vector2 RectTransformExtension::GetScreenPosition(const RectTransform& rt, const eng::Canvas& canvas,
                                                  Vector2 position) {
  // The input is in the rect's local space, measured from its pivot, and must become a world point
  // before any mode can map it.
  Vector3 world = rt.TransformPoint({position.x, position.y, 0});
  switch (canvas.renderMode) {
  case eng::RenderMode::ScreenSpaceOverlay:
    return {world.x, world.y};
  case eng::RenderMode::ScreenSpaceCamera:
  case eng::RenderMode::WorldSpace: {
    // The z component, the depth from the camera, is dropped.
    Vector3 s = eng::RectTransformUtility::WorldToScreenPoint(canvas.eventCamera(), world);
    return {s.x, s.y};
  }
  default:
    return {0, 0};
  }
}

Vector2 RectTransformExtension::GetViewPortPosition(const RectTransform& rt, const eng::Canvas& canvas,
                                                    Vector2 position) {
  Vector2 s = GetScreenPosition(rt, canvas, position);
  eng::Vector2Int size = ScreenUtil::Size();
  // On a 1920 by 1080 screen, (960, 270) becomes (0.5, 0.25). Nothing is clamped, so points off
  // the screen fall outside 0 to 1, and both screen dimensions must be non-zero.
  return {s.x / static_cast<float>(size.x), s.y / static_cast<float>(size.y)};
}

} // namespace Quorvel
