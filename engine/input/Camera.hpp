#pragma once
// Cameras and the math between screen and world.
//
// Screen points are pixels with the origin at the bottom left (the Screen convention); their z,
// where used, is a distance in world units in front of the camera. The camera looks along its
// transform's +z with +y up; clip space is OpenGL's (-1..1 in x, y and z).
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/DrawableEvents.hpp"
#include "engine/core/Math.hpp"

namespace eng {

enum class CameraClearFlags : int32_t { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// File fields: "FieldOfView", "Orthographic", "OrthographicSize", "NearClipPlane",
// "FarClipPlane", "Depth", "BackgroundColor", "ClearFlags", "Rect", "CullingMask".
class Camera final : public Component {
public:
  float fieldOfView = 60; // vertical, degrees
  bool orthographic = false;
  float orthographicSize = 5; // half the view height in world units
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  float depth = 0; // draw order: lower first
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Rect rect{0, 0, 1, 1};    // viewport as fractions of the screen
  int32_t cullingMask = -1; // layers drawn (and hit by the physics pointer ray)

  // The first active, enabled camera tagged "MainCamera" (null when none).
  static Camera* main();
  // Every active, enabled camera, by depth (then in scene order).
  static std::vector<Camera*> allCameras();

  // Viewport in pixels, from `rect` and the screen size.
  Rect pixelRect() const;
  float aspect() const; // viewport width / height

  Matrix4x4 projectionMatrix() const;
  Matrix4x4 worldToCameraMatrix() const; // view matrix: world to a right-handed eye space (looks along -z)
  Matrix4x4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

  // The ray through a screen point, starting on the near clip plane, with a unit direction.
  Ray ScreenPointToRay(Vector2 screen) const;
  Ray ScreenPointToRay(Vector3 screen) const { return ScreenPointToRay(Vector2(screen)); }
  // Pixels x, y and the distance z in front of the camera (negative: behind it).
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // The world point at screen x, y, z units in front of the camera.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  // Viewport points: 0..1 across the camera's viewport.
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;

protected:
  void OnEnable() override { DrawableEvents::Joined(*this, DrawableKind::Camera); }
  void OnDisable() override { DrawableEvents::Left(*this, DrawableKind::Camera); }
  void OnDestroyed() override { DrawableEvents::Left(*this, DrawableKind::Camera); }
  void OnTransformParentChanged() override { DrawableEvents::Moved(*this, DrawableKind::Camera); }
};

void RegisterInputTypes(); // in EventSystem.cpp: Camera and the event system's components

} // namespace eng
