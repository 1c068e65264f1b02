#pragma once
// Edges and sizes of user-interface elements by name, the root canvas with a caller-owned
// cache, and positions between the screen and an element for the three canvas render modes.
//
// X, Y: anchored position; Width, Height: size delta; Left, Bottom: offset min; Right, Top:
// offset max negated, so that all four edges are distances measured inward from their anchors.
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"

namespace Quorvel {

class RectTransformExtension {
public:
  static float X(const eng::RectTransform& rectTransform) { return rectTransform.anchoredPosition().x; }
  static float Y(const eng::RectTransform& rectTransform) { return rectTransform.anchoredPosition().y; }
  static float Width(const eng::RectTransform& rectTransform) { return rectTransform.sizeDelta().x; }
  static float Height(const eng::RectTransform& rectTransform) { return rectTransform.sizeDelta().y; }
  static float Left(const eng::RectTransform& rectTransform) { return rectTransform.offsetMin().x; }
  static float Bottom(const eng::RectTransform& rectTransform) { return rectTransform.offsetMin().y; }
  static float Right(const eng::RectTransform& rectTransform) { return -rectTransform.offsetMax().x; }
  static float Top(const eng::RectTransform& rectTransform) { return -rectTransform.offsetMax().y; }

  static void SetX(eng::RectTransform& rectTransform, float value);
  static void SetY(eng::RectTransform& rectTransform, float value);
  static void SetWidth(eng::RectTransform& rectTransform, float value);
  static void SetHeight(eng::RectTransform& rectTransform, float value);
  static void SetLeft(eng::RectTransform& rectTransform, float value);
  static void SetBottom(eng::RectTransform& rectTransform, float value);
  static void SetRight(eng::RectTransform& rectTransform, float value);
  static void SetTop(eng::RectTransform& rectTransform, float value);

  static void AddX(eng::RectTransform& rectTransform, float value);
  static void AddY(eng::RectTransform& rectTransform, float value);
  static void AddWidth(eng::RectTransform& rectTransform, float value);
  static void AddHeight(eng::RectTransform& rectTransform, float value);
  static void AddLeft(eng::RectTransform& rectTransform, float value);
  static void AddBottom(eng::RectTransform& rectTransform, float value);
  static void AddRight(eng::RectTransform& rectTransform, float value);
  static void AddTop(eng::RectTransform& rectTransform, float value);

  // Overlay: the screen point in the element's local units (relative to its pivot). Camera: the
  // point measured from the element's lower-left corner. World: the world point on the element's
  // plane. Zero for a failed conversion or any other mode. Maps through the same camera as
  // GetScreenPosition.
  static eng::Vector3 ScreenPositionToPosition(const eng::RectTransform& rectTransform, const eng::Canvas& canvas,
                                               eng::Vector2 screenPosition);
  // The cached canvas while it is alive and a root canvas; otherwise the root canvas above the
  // element, stored in the cache (empty when there is none).
  static eng::Ref<eng::Canvas> GetRootCanvas(const eng::RectTransform& rectTransform, eng::Ref<eng::Canvas>& instance);
  // A local point of the element in screen pixels. A camera-mode canvas without a camera maps
  // as an overlay; a world-space one without a camera maps through the main camera.
  static eng::Vector2 GetScreenPosition(const eng::RectTransform& rectTransform, const eng::Canvas& canvas,
                                        eng::Vector2 position);
  // The same as fractions of the cached screen size.
  static eng::Vector2 GetViewPortPosition(const eng::RectTransform& rectTransform, const eng::Canvas& canvas,
                                          eng::Vector2 position);
};

} // namespace Quorvel
