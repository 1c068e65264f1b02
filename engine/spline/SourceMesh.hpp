#pragma once
// A mesh to bend along a spline, with an optional translation, rotation and scale applied to it.
#include <memory>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/mesh/Mesh.hpp"

namespace eng {

struct MeshVertex {
  Vector3 position{0};
  Vector3 normal{0};
  friend bool operator==(const MeshVertex&, const MeshVertex&) = default;
};

// Held by value. The derived data (vertices, triangles, min x, length) is built on first use and
// shared by copies; it reflects the mesh as it was then.
class SourceMesh {
public:
  SourceMesh() = default; // the empty record: no mesh
  // A record of `mesh` with no translation, no rotation and unit scale.
  static SourceMesh Build(Ref<Mesh> mesh);

  SourceMesh Translate(Vector3 t) const;
  SourceMesh Rotate(Quaternion q) const;
  SourceMesh Scale(Vector3 s) const;

  const Ref<Mesh>& mesh() const { return mesh_; }
  bool hasMesh() const { return mesh_.isAlive(); }
  Vector3 translation() const { return translation_; }
  Quaternion rotation() const { return rotation_; }
  Vector3 scale() const { return scale_; }

  // Each vertex rotated, then scaled, then translated; the normal rotated.
  const std::vector<MeshVertex>& vertices() const { return Derived().vertices; }
  // The mesh's triangles, in reversed winding when an odd number of scale components is negative.
  const std::vector<int>& triangles() const { return Derived().triangles; }
  float minX() const { return Derived().minX; }
  float length() const { return Derived().length; } // largest x - smallest x

  friend bool operator==(const SourceMesh& a, const SourceMesh& b) {
    return a.mesh_ == b.mesh_ && a.translation_ == b.translation_ && a.rotation_ == b.rotation_ && a.scale_ == b.scale_;
  }

private:
  struct Data {
    std::vector<MeshVertex> vertices;
    std::vector<int> triangles;
    float minX = 0, length = 0;
  };
  const Data& Derived() const;
  Ref<Mesh> mesh_;
  Vector3 translation_{0};
  Quaternion rotation_{1, 0, 0, 0};
  Vector3 scale_{1};
  mutable std::shared_ptr<const Data> data_;
};

} // namespace eng
