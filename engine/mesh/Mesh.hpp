#pragma once
// Triangle meshes as the game fills and draws them.
//
// Conventions (those of the engine's left-handed, y-up world): a triangle's front face is the one
// from which its corners appear clockwise. Texture coordinates have (0, 0) at the bottom left of
// the texture. Every change grows `version()`, so a GPU copy can tell when to upload again.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"

namespace eng {

// Width of the index buffer a mesh is drawn with: 16-bit meshes hold at most 65535 vertices.
enum class IndexFormat : int32_t { UInt16 = 0, UInt32 = 1 };

class Mesh final : public Object {
public:
  static constexpr int kUVChannels = 8;
  static constexpr size_t kMaxUInt16Vertices = 65535;

  Mesh() = default;
  explicit Mesh(std::string name) { SetName(std::move(name)); }
  // A deep copy (same name, data and flags).
  Mesh(const Mesh& other);

  // Vertices. Setting a list of a different length drops normals, tangents, colours and texture
  // coordinates that no longer fit, and the triangles when an index would point past the end.
  const std::vector<Vector3>& vertices() const { return vertices_; }
  void SetVertices(std::span<const Vector3> v);
  void SetVertices(std::vector<Vector3>&& v);
  int vertexCount() const { return static_cast<int>(vertices_.size()); }

  // Per-vertex lists: empty, or exactly one entry per vertex (ArgumentError otherwise).
  const std::vector<Vector3>& normals() const { return normals_; }
  void SetNormals(std::span<const Vector3> n);
  void SetNormals(std::vector<Vector3>&& n);
  // w: handedness, +1 or -1. Derived tangents (DeriveTangentsOnRead) are made here when the mesh
  // changed since they were last made.
  const std::vector<Vector4>& tangents() const;
  void SetTangents(std::span<const Vector4> t);
  const std::vector<Color>& colors() const { return colors_; }
  void SetColors(std::span<const Color> c);
  // Texture-coordinate channel 0..7 (channel 0 is `uv`).
  const std::vector<Vector2>& UV(int channel = 0) const;
  void SetUVs(int channel, std::span<const Vector2> uvs);
  void SetUVs(int channel, std::vector<Vector2>&& uvs);

  // Triangle list: three indices per triangle, each below the vertex count (ArgumentError
  // otherwise). Bounds follow unless `calculateBounds` is false.
  const std::vector<int>& triangles() const { return triangles_; }
  void SetTriangles(std::span<const int> tris, bool calculateBounds = true);
  void SetTriangles(std::vector<int>&& tris, bool calculateBounds = true);

  // Raises ArgumentError when switching to 16 bits while the mesh has more than 65535 vertices;
  // setting vertices beyond that on a 16-bit mesh raises too.
  IndexFormat indexFormat() const { return indexFormat_; }
  void SetIndexFormat(IndexFormat f);

  const Bounds& bounds() const { return bounds_; }
  void SetBounds(const Bounds& b);
  void RecalculateBounds();
  // Area-weighted face normals averaged per vertex.
  void RecalculateNormals();
  // From positions, normals and texture channel 0; needs normals and uv of every vertex.
  void RecalculateTangents();
  // From now on the tangents are those RecalculateTangents would make from the mesh as it is when
  // they are read, made only then: for a mesh rewritten every frame whose tangents are seldom or
  // never read. Ends with SetTangents or Clear.
  void DeriveTangentsOnRead();
  bool tangentsDerived() const { return tangentsDerived_; }

  // Rewrites the end of the mesh only: the first `fromVertex` vertices keep their position,
  // normal and texture coordinates, the first `fromIndex` triangle indices stay, and everything
  // after them comes from the given lists, which describe the whole mesh (normals and each of the
  // kUVChannels texture channels: one entry per vertex, or none). The mesh is then the one that
  // SetVertices, SetNormals, SetUVs and SetTriangles(calculateBounds = false) with the whole
  // lists give, provided the kept parts equal the lists' first entries; only the rest is copied
  // and checked. Bounds are left as they are. ArgumentError as those calls give, and when a kept
  // part is longer than the mesh or than its list.
  void RewriteFrom(size_t fromVertex, size_t fromIndex, std::span<const Vector3> vertices,
                   std::span<const Vector3> normals, std::span<const std::vector<Vector2>> uvs,
                   std::span<const int> triangles);

  // Empties the mesh (keeps name, flags and index format).
  void Clear();

  // Grows on every change.
  uint64_t version() const { return version_; }

private:
  void CheckPerVertex(size_t count, const char* what) const;
  void CheckVertexCount(size_t count) const;
  void CheckTriangles(std::span<const int> tris, size_t vertexCount, size_t from = 0) const;
  void MakeTangents(std::vector<Vector4>& out) const;
  void VerticesResized();
  void Touch() { ++version_; }

  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  mutable std::vector<Vector4> tangents_; // made on reading while derived
  bool tangentsDerived_ = false;
  mutable uint64_t tangentsMadeAt_ = 0; // the version the derived tangents were made at
  std::vector<Color> colors_;
  std::array<std::vector<Vector2>, kUVChannels> uvs_;
  std::vector<int> triangles_;
  IndexFormat indexFormat_ = IndexFormat::UInt16;
  Bounds bounds_;
  uint64_t version_ = 1;
};

} // namespace eng
