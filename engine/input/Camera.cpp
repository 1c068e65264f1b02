/*
 * Finds the active cameras and converts points between world, viewport and screen space. The
 * forward path goes from world to eye space, through the projection to viewport coordinates from 0
 * to 1, and then into the camera's pixel rectangle. The way back skips the inverse projection: it
 * builds an eye-space point from the field of view or orthographic size and a given depth, then
 * applies the inverse view matrix.
 */
#include "engine/input/Camera.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.hpp"
#include "engine/core/RunningEngine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/Transform.hpp"

namespace eng {

// Returns the first match in visit order, or null if there is none; returning false from the
// visitor ends the search.
Camera* Camera::main() {
  Camera* found = nullptr;
  VisitRunningEngineComponents([&](Component& c) {
    auto* cam = dynamic_cast<Camera*>(&c);
    if (cam && cam->isActiveAndEnabled() && cam->CompareTag("MainCamera")) {
      found = cam;
      return false;
    }
    return true;
  });
  return found;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  VisitRunningEngineComponents([&](Component& c) {
    if (auto* cam = dynamic_cast<Camera*>(&c); cam && cam->isActiveAndEnabled()) out.push_back(cam);
    return true;
  });
  // Lower depth comes first; the stable sort keeps visit order among equal depths.
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

Rect Camera::pixelRect() const {
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // Clamps the edges rather than the size, so a rectangle reaching past the screen is cut off.
  // With x = 0.75, width = 0.5 and an 800-pixel screen, the result starts at 600 and is 200 wide.
  const float x0 = math::Clamp01(rect.x), y0 = math::Clamp01(rect.y);
  const float x1 = math::Clamp01(rect.x + rect.width), y1 = math::Clamp01(rect.y + rect.height);
  return Rect(x0 * w, y0 * h, (x1 - x0) * w, (y1 - y0) * h);
}

float Camera::aspect() const {
  Rect r = pixelRect();
  return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::projectionMatrix() const {
  const float a = aspect();
  if (orthographic)
    return glm::ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize, nearClipPlane,
                      farClipPlane);
  return glm::perspective(fieldOfView * kDeg2Rad, a, nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  // The transform's scale is left out, so scaling the camera object doesn't distort the view.
  Matrix4x4 camToWorld = glm::translate(Matrix4x4(1), t.position()) * glm::mat4_cast(t.rotation());
  // Our world is left-handed with the camera looking along +z; eye space looks along -z.
  return glm::scale(Matrix4x4(1), Vector3(1, 1, -1)) * glm::inverse(camToWorld);
}

namespace {
// Eye-space point (camera looking along -z) for normalised device x, y at `depth` in front.
Vector3 EyePoint(const Camera& c, float ndcX, float ndcY, float depth) {
  const float a = c.aspect();
  if (c.orthographic) return Vector3(ndcX * c.orthographicSize * a, ndcY * c.orthographicSize, -depth);
  // Half the view height at depth 1. With a 90-degree field of view it is 1, so the top edge at
  // depth 10 lies 10 units up; in the orthographic case above, depth doesn't affect x and y.
  const float halfH = std::tan(c.fieldOfView * kDeg2Rad * 0.5f);
  return Vector3(ndcX * halfH * a * depth, ndcY * halfH * depth, -depth);
}
Vector3 FromEye(const Camera& c, Vector3 eye) {
  return Vector3(glm::inverse(c.worldToCameraMatrix()) * Vector4(eye, 1));
}
} // namespace

Ray Camera::ScreenPointToRay(Vector2 screen) const {
  const Rect r = pixelRect();
  // Maps pixels to -1..1: x = 600 in an 800-pixel rectangle starting at 0 gives 0.5. A rectangle
  // without width falls back to the centre.
  const float ndcX = r.width > 0 ? (screen.x - r.x) / r.width * 2 - 1 : 0;
  const float ndcY = r.height > 0 ? (screen.y - r.y) / r.height * 2 - 1 : 0;
  // The ray starts on the near plane, not at the camera's position.
  Vector3 nearPoint = FromEye(*this, EyePoint(*this, ndcX, ndcY, nearClipPlane));
  Vector3 dir;
  if (orthographic) {
    // Orthographic rays are all parallel, so the direction doesn't depend on the pixel.
    dir = transform().forward();
  } else {
    Vector3 farPoint = FromEye(*this, EyePoint(*this, ndcX, ndcY, farClipPlane));
    dir = farPoint - nearPoint;
  }
  Ray ray;
  ray.origin = nearPoint;
  ray.direction = glm::normalize(dir);
  return ray;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  const Vector4 eye = worldToCameraMatrix() * Vector4(world, 1);
  const Vector4 clip = projectionMatrix() * eye;
  // Avoids dividing by zero for a perspective camera when the point lies in the camera's own
  // plane.
  const float w = clip.w != 0 ? clip.w : 1e-20f;
  // z is the distance in front of the camera, negative behind it, and is the depth
  // ViewportToWorldPoint expects back. Behind a perspective camera w is negative too, which
  // mirrors x and y, so check z before using them.
  return Vector3((clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, -eye.z);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const Vector3 v = WorldToViewportPoint(world);
  const Rect r = pixelRect();
  return Vector3(r.x + v.x * r.width, r.y + v.y * r.height, v.z);
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  return FromEye(*this, EyePoint(*this, viewport.x * 2 - 1, viewport.y * 2 - 1, viewport.z));
}

// screen.z is a distance along the view direction, not a depth-buffer value; with z = 0 a
// perspective camera returns its own position for every pixel.
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  const Rect r = pixelRect();
  const float vx = r.width > 0 ? (screen.x - r.x) / r.width : 0;
  const float vy = r.height > 0 ? (screen.y - r.y) / r.height : 0;
  return ViewportToWorldPoint(Vector3(vx, vy, screen.z));
}

} // namespace eng
