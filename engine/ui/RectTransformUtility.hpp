#pragma once
// Conversions between the screen and user-interface rectangles. `camera` null means a
// screen-space overlay, where world units are screen pixels.
#include "engine/core/Math.hpp"

namespace eng {

class Camera;
class RectTransform;

class RectTransformUtility {
public:
  // The screen pixel of a world point (z: distance along the camera's view; 0 for an overlay).
  static Vector3 WorldToScreenPoint(const Camera* camera, Vector3 world);
  // The point of the rectangle's plane under the screen point, in the rect transform's local
  // units (relative to its pivot). False, with `local` left (0, 0), when the ray from the screen
  // point misses the plane.
  static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint, const Camera* camera,
                                                 Vector2& local);
  // The same point in world space. False, with `world` left (0, 0, 0), on a miss.
  static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint, const Camera* camera,
                                                 Vector3& world);
  // Whether the screen point lies inside the rectangle.
  static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint, const Camera* camera);

  // The ray from a screen point into the world.
  static void ScreenPointToRay(const Camera* camera, Vector2 screenPoint, Vector3& origin, Vector3& direction);
};

} // namespace eng
