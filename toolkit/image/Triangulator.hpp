#pragma once
// Ear-clipping triangulation of a simple polygon given as its corners in order (either winding).
// The result indexes the corner list, three per triangle, ready for a flat mesh's triangle list.
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "engine/core/Math.hpp"

namespace Quorvel {

class Triangulator {
public:
  // Smallest left turn an ear corner must exceed: the smallest positive float (denormals are
  // not flushed on our targets).
  static constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();

  explicit Triangulator(std::span<const eng::Vector2> points) : m_points(points.begin(), points.end()) {}

  // Triangle corner indices: n - 2 triangles for a polygon of n corners, the last ear found
  // first, each triangle clockwise (y up), whatever the input's winding. Fewer than 3 points give nothing; a polygon
  // that runs out of ears (self-intersecting or degenerate) gives the ears found so far, in the
  // order found.
  std::vector<int32_t> Triangulate();

private:
  // Signed area; positive for counter-clockwise corners (y up).
  float Area() const;
  // Whether A, B, C turn left by more than kEpsilon.
  static bool IsConvex(eng::Vector2 A, eng::Vector2 B, eng::Vector2 C);

  std::vector<eng::Vector2> m_points;
};

} // namespace Quorvel
