#pragma once
// What a navigation mesh is built from: the walkable triangles of a scene's navigation sources
// (their colliders) and the outlines of its obstacles, in world space.
#include <vector>

#include "engine/core/Math.hpp"

namespace eng {

class GameObject;
class NavMeshObstacle;
class Transform;

struct NavGeometry {
  std::vector<float> verts; // x, y, z per vertex
  std::vector<int> tris;    // three vertex indices per triangle
  // Recast walks triangles whose (b - a) x (c - a) points up; either winding counts as walkable.
  void Add(Vector3 a, Vector3 b, Vector3 c);
  // The faces of a box that can be stood on (Recast's slope test judges the tilted ones).
  void AddBox(const Transform& t, Vector3 center, Vector3 size);
  // The enabled, solid colliders (box, plane, mesh) of `root` and its children.
  void AddSource(GameObject& root);
};

// An obstacle's xz outline (the convex hull of its box's corners) and height range.
struct NavObstacleArea {
  std::vector<float> outline; // x, 0, z per point
  float ymin = 0, ymax = 0;
  static NavObstacleArea Of(const NavMeshObstacle& o);
};

} // namespace eng
