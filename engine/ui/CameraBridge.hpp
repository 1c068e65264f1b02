#pragma once
// What the user-interface layer needs of the engine's camera, in one place.
#include "engine/core/Math.hpp"

namespace eng {
class Camera;
class Transform;
namespace camera_bridge {
Camera* MainCamera();
Transform& TransformOf(const Camera& camera);
// The world height that the camera sees at `distance` in front of it.
float ViewHeightAt(const Camera& camera, float distance);
Vector3 WorldToScreen(const Camera& camera, Vector3 world);
void ScreenRay(const Camera& camera, Vector2 screen, Vector3& origin, Vector3& direction);
} // namespace camera_bridge
} // namespace eng
