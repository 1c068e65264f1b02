#include "engine/mesh/Mesh.hpp"

#include <algorithm>

#include "engine/core/Errors.hpp"

namespace eng {

Mesh::Mesh(const Mesh& other)
    : Object(), vertices_(other.vertices_), normals_(other.normals_), tangents_(other.tangents_),
      colors_(other.colors_), uvs_(other.uvs_), triangles_(other.triangles_), indexFormat_(other.indexFormat_),
      bounds_(other.bounds_) {
  SetName(other.name());
  SetHideFlags(other.hideFlags());
}

void Mesh::CheckPerVertex(size_t count, const char* what) const {
  if (count != 0 && count != vertices_.size())
    throw ArgumentError("Mesh '" + name() + "': " + what + " has " + std::to_string(count) +
                        " entries, but the mesh has " + std::to_string(vertices_.size()) + " vertices");
}

void Mesh::CheckVertexCount(size_t count) const {
  if (indexFormat_ == IndexFormat::UInt16 && count > kMaxUInt16Vertices)
    throw ArgumentError("Mesh '" + name() + "': " + std::to_string(count) +
                        " vertices do not fit 16-bit indices; set IndexFormat::UInt32 first");
}

void Mesh::CheckTriangles(std::span<const int> tris) const {
  if (tris.size() % 3 != 0)
    throw ArgumentError("Mesh '" + name() + "': the triangle list has " + std::to_string(tris.size()) +
                        " indices, not a multiple of 3");
  const int n = vertexCount();
  for (size_t i = 0; i < tris.size(); ++i)
    if (tris[i] < 0 || tris[i] >= n)
      throw ArgumentError("Mesh '" + name() + "': triangle index " + std::to_string(tris[i]) + " at " +
                          std::to_string(i) + " is out of bounds (vertex count " + std::to_string(n) + ")");
}

void Mesh::VerticesResized() {
  const size_t n = vertices_.size();
  auto fit = [n](auto& list) {
    if (list.size() != n) list.clear();
  };
  fit(normals_);
  fit(tangents_);
  fit(colors_);
  for (auto& uv : uvs_) fit(uv);
  const int count = static_cast<int>(n);
  if (std::any_of(triangles_.begin(), triangles_.end(), [count](int i) { return i >= count; })) triangles_.clear();
}

void Mesh::SetVertices(std::span<const Vector3> v) {
  CheckVertexCount(v.size());
  vertices_.assign(v.begin(), v.end());
  VerticesResized();
  Touch();
}

void Mesh::SetVertices(std::vector<Vector3>&& v) {
  CheckVertexCount(v.size());
  vertices_ = std::move(v);
  VerticesResized();
  Touch();
}

void Mesh::SetNormals(std::span<const Vector3> n) {
  CheckPerVertex(n.size(), "the normal list");
  normals_.assign(n.begin(), n.end());
  Touch();
}

void Mesh::SetNormals(std::vector<Vector3>&& n) {
  CheckPerVertex(n.size(), "the normal list");
  normals_ = std::move(n);
  Touch();
}

void Mesh::SetTangents(std::span<const Vector4> t) {
  CheckPerVertex(t.size(), "the tangent list");
  tangents_.assign(t.begin(), t.end());
  Touch();
}

void Mesh::SetColors(std::span<const Color> c) {
  CheckPerVertex(c.size(), "the colour list");
  colors_.assign(c.begin(), c.end());
  Touch();
}

const std::vector<Vector2>& Mesh::UV(int channel) const {
  if (channel < 0 || channel >= kUVChannels)
    throw ArgumentOutOfRangeError("Mesh '" + name() + "': texture channel " + std::to_string(channel) +
                                  " (channels are 0 to 7)");
  return uvs_[static_cast<size_t>(channel)];
}

void Mesh::SetUVs(int channel, std::span<const Vector2> uvs) {
  (void)UV(channel);
  CheckPerVertex(uvs.size(), "the texture-coordinate list");
  uvs_[static_cast<size_t>(channel)].assign(uvs.begin(), uvs.end());
  Touch();
}

void Mesh::SetUVs(int channel, std::vector<Vector2>&& uvs) {
  (void)UV(channel);
  CheckPerVertex(uvs.size(), "the texture-coordinate list");
  uvs_[static_cast<size_t>(channel)] = std::move(uvs);
  Touch();
}

void Mesh::SetTriangles(std::span<const int> tris, bool calculateBounds) {
  CheckTriangles(tris);
  triangles_.assign(tris.begin(), tris.end());
  if (calculateBounds) RecalculateBounds();
  Touch();
}

void Mesh::SetTriangles(std::vector<int>&& tris, bool calculateBounds) {
  CheckTriangles(tris);
  triangles_ = std::move(tris);
  if (calculateBounds) RecalculateBounds();
  Touch();
}

void Mesh::SetIndexFormat(IndexFormat f) {
  if (f == IndexFormat::UInt16 && vertices_.size() > kMaxUInt16Vertices)
    throw ArgumentError("Mesh '" + name() + "': " + std::to_string(vertices_.size()) +
                        " vertices do not fit 16-bit indices");
  indexFormat_ = f;
  Touch();
}

void Mesh::SetBounds(const Bounds& b) {
  bounds_ = b;
  Touch();
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = {};
  } else {
    Vector3 mn = vertices_[0], mx = vertices_[0];
    for (const Vector3& v : vertices_) {
      mn = glm::min(mn, v);
      mx = glm::max(mx, v);
    }
    bounds_ = Bounds::FromMinMax(mn, mx);
  }
  Touch();
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> n(vertices_.size(), Vector3(0));
  for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
    const int a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
    // Clockwise front faces in a left-handed world: (b - a) x (c - a) points out of the front.
    Vector3 face = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    n[a] += face;
    n[b] += face;
    n[c] += face;
  }
  for (auto& v : n) {
    float l = glm::length(v);
    v = l > 1e-20f ? v / l : Vector3(0);
  }
  normals_ = std::move(n);
  Touch();
}

void Mesh::RecalculateTangents() {
  const size_t n = vertices_.size();
  const auto& uv0 = uvs_[0];
  if (normals_.size() != n || uv0.size() != n) {
    tangents_.assign(n, Vector4(1, 0, 0, 1));
    Touch();
    return;
  }
  std::vector<Vector3> tan(n, Vector3(0)), bit(n, Vector3(0));
  for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
    const int a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
    const Vector3 e1 = vertices_[b] - vertices_[a], e2 = vertices_[c] - vertices_[a];
    const Vector2 d1 = uv0[b] - uv0[a], d2 = uv0[c] - uv0[a];
    const float det = d1.x * d2.y - d2.x * d1.y;
    if (std::fabs(det) < 1e-20f) continue;
    const float r = 1.0f / det;
    const Vector3 t = (e1 * d2.y - e2 * d1.y) * r;
    const Vector3 bt = (e2 * d1.x - e1 * d2.x) * r;
    for (int k : {a, b, c}) {
      tan[k] += t;
      bit[k] += bt;
    }
  }
  tangents_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const Vector3 nn = normals_[i];
    Vector3 t = tan[i] - nn * glm::dot(nn, tan[i]); // Gram-Schmidt against the normal
    float l = glm::length(t);
    if (l < 1e-20f) {
      // No usable texture gradient: any direction across the normal will do.
      t = std::fabs(nn.x) < 0.9f ? glm::cross(nn, Vector3(1, 0, 0)) : glm::cross(nn, Vector3(0, 1, 0));
      l = glm::length(t);
      if (l < 1e-20f) {
        tangents_[i] = Vector4(1, 0, 0, 1);
        continue;
      }
    }
    t /= l;
    const float w = glm::dot(glm::cross(nn, t), bit[i]) < 0 ? -1.0f : 1.0f;
    tangents_[i] = Vector4(t, w);
  }
  Touch();
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  tangents_.clear();
  colors_.clear();
  for (auto& uv : uvs_) uv.clear();
  triangles_.clear();
  bounds_ = {};
  Touch();
}

} // namespace eng
