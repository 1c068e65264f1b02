#pragma once
// The vertex format of user-interface meshes and the helper that graphics fill their mesh with.
#include <cstdint>
#include <vector>

#include "engine/core/Math.hpp"

namespace eng {

struct UIVertex {
  Vector3 position{0, 0, 0}; // local units of the graphic's rect transform
  Vector3 normal{0, 0, -1};
  Vector4 tangent{1, 0, 0, -1};
  Color32 color{255, 255, 255, 255};
  Vector4 uv0{0}, uv1{0}, uv2{0}, uv3{0};

  static UIVertex simpleVert() { return {}; }
  friend bool operator==(const UIVertex&, const UIVertex&) = default;
};

// Vertices and triangles (three indices each) of one graphic.
struct UIMesh {
  std::vector<UIVertex> vertices;
  std::vector<int> indices;
  void Clear() {
    vertices.clear();
    indices.clear();
  }
};

class VertexHelper {
public:
  void Clear() { mesh_.Clear(); }
  int currentVertCount() const { return static_cast<int>(mesh_.vertices.size()); }
  int currentIndexCount() const { return static_cast<int>(mesh_.indices.size()); }
  void AddVert(const UIVertex& v) { mesh_.vertices.push_back(v); }
  void AddVert(Vector3 position, Color32 color, Vector4 uv0) {
    UIVertex v;
    v.position = position;
    v.color = color;
    v.uv0 = uv0;
    AddVert(v);
  }
  void AddTriangle(int a, int b, int c) {
    mesh_.indices.push_back(a);
    mesh_.indices.push_back(b);
    mesh_.indices.push_back(c);
  }
  // Appends a whole stream; `indices` refer to `vertices` (offset by the vertices already here).
  void AddUIVertexStream(const std::vector<UIVertex>& vertices, const std::vector<int>& indices) {
    int base = currentVertCount();
    mesh_.vertices.insert(mesh_.vertices.end(), vertices.begin(), vertices.end());
    for (int i : indices) mesh_.indices.push_back(base + i);
  }
  const std::vector<UIVertex>& vertices() const { return mesh_.vertices; }
  const std::vector<int>& indices() const { return mesh_.indices; }
  void FillMesh(UIMesh& out) const { out = mesh_; }
  UIMesh& mesh() { return mesh_; }

private:
  UIMesh mesh_;
};

} // namespace eng
