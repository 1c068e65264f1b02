/*
 * Turns colliders into world-space triangles for Recast, and obstacle boxes into flat outlines
 * with a height range. AddSource walks the colliders under a root and breaks each down by kind,
 * and every triangle ends in Add, which settles its winding. Obstacles take a separate path: Of
 * projects the box's corners to xz and wraps a convex hull round them.
 */
#include "engine/navigation/NavGeometry.hpp"

#include <algorithm>

#include "engine/core/GameObject.hpp"
#include "engine/navigation/Navigation.hpp"
#include "engine/physics/Physics.hpp"

namespace eng {

void NavGeometry::Add(Vector3 a, Vector3 b, Vector3 c) {
  // Example: a (0,0,0), b (1,0,0), c (0,0,1) gives a cross product with y = -1, so b and c swap.
  if (glm::cross(b - a, c - a).y < 0) std::swap(b, c);
  // Vertices are not shared between triangles: with 9 floats stored, the next triangle starts at
  // index 3.
  int base = static_cast<int>(verts.size() / 3);
  for (Vector3 v : {a, b, c}) verts.insert(verts.end(), {v.x, v.y, v.z});
  tris.insert(tris.end(), {base, base + 1, base + 2});
}

void NavGeometry::AddBox(const Transform& t, Vector3 center, Vector3 size) {
  Vector3 h = size * 0.5f;
  // Bits 0, 1 and 2 of `i` pick the side in x, y and z: corner 6 is (-x, +y, +z).
  auto corner = [&](int i) {
    return t.TransformPoint(center + Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
  };
  Vector3 c[8];
  for (int i = 0; i < 8; ++i) c[i] = corner(i);
  // Only faces that can be stood on matter; Recast's slope test judges the tilted ones.
  const int faces[6][4] = {{2, 3, 7, 6}, {0, 1, 5, 4}, {0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  Vector3 mid = t.TransformPoint(center);
  for (auto& f : faces) {
    Vector3 fc = (c[f[0]] + c[f[1]] + c[f[2]] + c[f[3]]) * 0.25f;
    // For an upright box of height 2 the top's centre lies 1 above the middle, the sides 0 and the
    // bottom -1, so only the top stays. A tilted box can keep several faces.
    if ((fc - mid).y <= 1e-6f) continue; // side and bottom faces are not walkable; Add fixes the winding
    Add(c[f[0]], c[f[1]], c[f[2]]);
    Add(c[f[0]], c[f[2]], c[f[3]]);
  }
}

void NavGeometry::AddSource(GameObject& root) {
  for (auto& col : root.GetComponentsInChildren<Collider>()) {
    if (!col->enabled() || col->isTrigger) continue;
    const Transform& t = col->transform();
    if (auto* b = dynamic_cast<BoxCollider*>(col.Get())) {
      AddBox(t, b->center, b->size);
    } else if (auto* p = dynamic_cast<PlaneCollider*>(col.Get())) {
      // The plane's `size.y` runs along local z.
      Vector3 a = t.TransformPoint({-p->size.x / 2, 0, -p->size.y / 2});
      Vector3 b2 = t.TransformPoint({p->size.x / 2, 0, -p->size.y / 2});
      Vector3 c = t.TransformPoint({p->size.x / 2, 0, p->size.y / 2});
      Vector3 d = t.TransformPoint({-p->size.x / 2, 0, p->size.y / 2});
      Add(a, b2, c);
      Add(a, c, d);
    } else if (auto* m = dynamic_cast<MeshCollider*>(col.Get())) {
      size_t nv = m->vertices.size();
      for (size_t i = 0; i + 2 < m->triangles.size(); i += 3) {
        int i0 = m->triangles[i], i1 = m->triangles[i + 1], i2 = m->triangles[i + 2];
        // A triangle with an index outside the vertex list is skipped; the loop bound also drops
        // an incomplete last triple.
        if (i0 < 0 || i1 < 0 || i2 < 0 || static_cast<size_t>(std::max({i0, i1, i2})) >= nv) continue;
        Add(t.TransformPoint(m->vertices[static_cast<size_t>(i0)]),
            t.TransformPoint(m->vertices[static_cast<size_t>(i1)]),
            t.TransformPoint(m->vertices[static_cast<size_t>(i2)]));
      }
    }
  }
}

NavObstacleArea NavObstacleArea::Of(const NavMeshObstacle& o) {
  NavObstacleArea area;
  float& ymin = area.ymin;
  float& ymax = area.ymax;
  const Transform& t = o.transform();
  Vector3 h = o.size * 0.5f;
  std::vector<Vector2> pts;
  // Starts inverted so that the first corner sets both limits.
  ymin = kMaxFloat;
  ymax = -kMaxFloat;
  for (int i = 0; i < 8; ++i) {
    Vector3 w = t.TransformPoint(o.center + Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
    pts.push_back({w.x, w.z});
    ymin = std::min(ymin, w.y);
    ymax = std::max(ymax, w.y);
  }
  // The hull pass needs the points ordered by x, then by z, which is held in `y` here.
  std::sort(pts.begin(), pts.end(), [](Vector2 a, Vector2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  auto cross = [](Vector2 o2, Vector2 a, Vector2 b) {
    return (a.x - o2.x) * (b.y - o2.y) - (a.y - o2.y) * (b.x - o2.x);
  };
  std::vector<Vector2> hull(2 * pts.size());
  size_t k = 0;
  // Lower chain: points that make no left turn are popped, which also removes duplicates, such as
  // the top and bottom corners of an upright box.
  for (size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  // The upper chain runs back over the points; `lo` protects the finished lower chain from being
  // popped.
  for (size_t i = pts.size() - 1, lo = k + 1; i > 0; --i) {
    while (k >= lo && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
    hull[k++] = pts[i - 1];
  }
  // The last point repeats the first and is dropped: an upright box ends with k = 5 and keeps 4
  // points.
  hull.resize(k > 1 ? k - 1 : k);
  for (Vector2 p : hull) area.outline.insert(area.outline.end(), {p.x, 0.0f, p.y});
  return area;
}
} // namespace eng
