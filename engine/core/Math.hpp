#pragma once
// Value types of the engine: vectors in world units, rotations as quaternions, colours as four
// floats from 0 to 1. The coordinate conventions are those of a y-up, left-handed world: +z is
// forward, +x right, +y up; a positive angle about +y turns +z toward +x.
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>
#include <limits>

namespace eng {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Vector2Int = glm::ivec2;
using Vector3Int = glm::ivec3;
using Quaternion = glm::quat; // (w, x, y, z) in glm's constructor order
using Matrix4x4 = glm::mat4;

inline constexpr float kMaxFloat = std::numeric_limits<float>::max(); // 3.4028235e38
inline constexpr float kDeg2Rad = 0.017453292f;
inline constexpr float kRad2Deg = 57.29578f;

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  friend constexpr bool operator==(const Color&, const Color&) = default;
  friend constexpr Color operator*(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
  friend constexpr Color operator*(Color a, float s) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }
  static Color Lerp(Color a, Color b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }
};

// 8-bit colour, as vertex streams store it.
struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  friend constexpr bool operator==(const Color32&, const Color32&) = default;
};

// Rounds halves to the nearest even integer.
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }

inline Color32 ToColor32(Color c) {
  auto ch = [](float v) {
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<uint8_t>(RoundToInt(v * 255.0f));
  };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  Vector2 position() const { return {x, y}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width / 2, y + height / 2}; }
  bool Contains(Vector2 p) const { return p.x >= x && p.x < xMax() && p.y >= y && p.y < yMax(); }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

struct Bounds {
  Vector3 center{0};
  Vector3 extents{0};
  Vector3 size() const { return extents * 2.0f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  static Bounds FromMinMax(Vector3 mn, Vector3 mx) { return {(mn + mx) * 0.5f, (mx - mn) * 0.5f}; }
  void Encapsulate(Vector3 p) { *this = FromMinMax(glm::min(min(), p), glm::max(max(), p)); }
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

// A half-line: cameras make them from screen points, the physics world casts them.
struct Ray {
  Vector3 origin{0};
  Vector3 direction{0, 0, 1}; // normalised on use
  Vector3 GetPoint(float distance) const { return origin + glm::normalize(direction) * distance; }
};

namespace math {

inline Quaternion Identity() { return Quaternion(1, 0, 0, 0); }

inline Quaternion AngleAxis(float degrees, Vector3 axis) {
  return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
}

// Rotation from Euler angles in degrees, applied about z, then x, then y.
inline Quaternion Euler(Vector3 degrees) {
  Quaternion qx = glm::angleAxis(degrees.x * kDeg2Rad, Vector3(1, 0, 0));
  Quaternion qy = glm::angleAxis(degrees.y * kDeg2Rad, Vector3(0, 1, 0));
  Quaternion qz = glm::angleAxis(degrees.z * kDeg2Rad, Vector3(0, 0, 1));
  return qy * qx * qz;
}
inline Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }

// The rotation that turns +z onto `forward` and +y toward `up` (made perpendicular to forward).
inline Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3(0, 1, 0)) {
  float len = glm::length(forward);
  if (len < 1e-12f) return Identity();
  Vector3 f = forward / len;
  Vector3 r = glm::cross(up, f);
  float rl = glm::length(r);
  if (rl < 1e-12f) {
    // up parallel to forward: pick any perpendicular right vector.
    r = std::fabs(f.y) < 0.999f ? glm::cross(Vector3(0, 1, 0), f) : glm::cross(Vector3(1, 0, 0), f);
    rl = glm::length(r);
  }
  r /= rl;
  Vector3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f); // columns
  return glm::normalize(glm::quat_cast(m));
}

inline float SqrMagnitude(Vector3 v) { return glm::dot(v, v); }
inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

} // namespace math
} // namespace eng
