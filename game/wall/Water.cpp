/*
 * Refuses stroke points that would put wall on water. Enabled waters join a shared list, and
 * Allows tests the new point, then its segment from the last accepted node, against them, ignoring
 * height.
 */
#include "game/wall/Water.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.hpp"
#include "game/wall/EnabledList.hpp"

using namespace eng;

void Water::OnEnable() { EnabledList<Water>::Join(this); }
void Water::OnDisable() { EnabledList<Water>::Leave(this); }

bool Water::Contains(Vector3 p) const {
  const Vector3 c = transform().position();
  return std::abs(p.x - c.x) <= Size.x / 2 && std::abs(p.z - c.z) <= Size.y / 2;
}

bool Water::Crosses(Vector3 a, Vector3 b) const {
  // Slab test of the segment against the rectangle, in x and z.
  const Vector3 c = transform().position();
  const float lo[2] = {c.x - Size.x / 2, c.z - Size.y / 2};
  const float hi[2] = {c.x + Size.x / 2, c.z + Size.y / 2};
  const float from[2] = {a.x, a.z};
  const float step[2] = {b.x - a.x, b.z - a.z};
  float t0 = 0, t1 = 1;
  for (int i = 0; i < 2; ++i) {
    // Without movement on this axis the division below would be by zero; the whole segment is then
    // either inside or outside this slab.
    if (step[i] == 0) {
      if (from[i] < lo[i] || from[i] > hi[i]) return false;
      continue;
    }
    // From x = -3 to 3 over a slab from -1 to 1, ta is 1/3 and tb 2/3.
    float ta = (lo[i] - from[i]) / step[i], tb = (hi[i] - from[i]) / step[i];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

bool Water::Allows(const std::vector<SplineNodePtr>& path, Vector3 point) {
  for (Water* w : EnabledList<Water>::All()) {
    if (w->Contains(point)) return false;
    if (!path.empty() && w->Crosses(path.back()->position(), point)) return false;
  }
  return true;
}
