/*
 * Answers camera questions for the user interface in plain vectors and floats, mostly by
 * forwarding to the camera. RectTransformUtility also accepts a null camera and then takes world x
 * and y as screen pixels.
 */
#include "engine/ui/CameraBridge.hpp"

#include <cmath>

#include "engine/core/Transform.hpp"
#include "engine/input/Camera.hpp"
#include "engine/ui/RectTransformUtility.hpp"

namespace eng {
namespace camera_bridge {

Camera* MainCamera() { return Camera::main(); }
Transform& TransformOf(const Camera& camera) { return camera.transform(); }

float ViewHeightAt(const Camera& camera, float distance) {
  // The stored size is half the height, whatever the distance: size 5 shows 10 units.
  if (camera.orthographic) return 2 * camera.orthographicSize;
  // Half the angle spans half the height: a field of view of 90 degrees at distance 5 gives 2 * 5
  // * tan(45 degrees) = 10.
  return 2 * distance * std::tan(camera.fieldOfView * 0.5f * kDeg2Rad);
}

Vector3 WorldToScreen(const Camera& camera, Vector3 world) { return camera.WorldToScreenPoint(world); }

void ScreenRay(const Camera& camera, Vector2 screen, Vector3& origin, Vector3& direction) {
  Ray r = camera.ScreenPointToRay(screen);
  origin = r.origin;
  direction = r.direction;
}

} // namespace camera_bridge

Vector3 RectTransformUtility::WorldToScreenPoint(const Camera* camera, Vector3 world) {
  if (!camera) return {world.x, world.y, 0};
  return camera->WorldToScreenPoint(world);
}

void RectTransformUtility::ScreenPointToRay(const Camera* camera, Vector2 screenPoint, Vector3& origin,
                                            Vector3& direction) {
  if (!camera) {
    // Overlays: world units are pixels, seen straight along +z.
    origin = {screenPoint.x, screenPoint.y, -100};
    direction = {0, 0, 1};
    return;
  }
  camera_bridge::ScreenRay(*camera, screenPoint, origin, direction);
}

} // namespace eng
