/*
 * Turns a screen point into a ray, intersects it with a rectangle's plane, and carries the hit
 * into local units and then into a bounds test. Each of the three steps calls the one before it
 * and passes a miss on as false.
 */
#include "engine/ui/RectTransformUtility.hpp"

#include <cmath>

#include "engine/ui/RectTransform.hpp"

namespace eng {

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              const Camera* camera, Vector3& world) {
  world = Vector3(0);
  Vector3 origin, dir;
  ScreenPointToRay(camera, screenPoint, origin, dir);
  Vector3 normal = rect.rotation() * Vector3(0, 0, -1);
  Vector3 onPlane = rect.position();
  // With origin (0, 0, 0), direction (0, 0, 1) and a plane at z = 10, denom is -1 and t is -10 /
  // -1 = 10. A denom near zero means a ray parallel to the plane.
  float denom = glm::dot(dir, normal);
  if (std::fabs(denom) < 1e-12f) return false;
  float t = glm::dot(onPlane - origin, normal) / denom;
  if (t < 0 && camera) return false; // behind the camera
  world = origin + dir * t;
  return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              const Camera* camera, Vector2& local) {
  local = Vector2(0);
  Vector3 world;
  if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
  Vector3 l = rect.InverseTransformPoint(world);
  local = {l.x, l.y};
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                                        const Camera* camera) {
  Vector2 local;
  if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
  Rect r = rect.rect();
  // Edges count as inside.
  return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

} // namespace eng
