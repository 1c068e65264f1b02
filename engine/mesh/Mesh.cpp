/*
 * Holds a mesh's vertex lists and triangle indices, checks them as they are set, and computes
 * bounds, normals and tangents from them. The setters validate before they store, so a rejected
 * list leaves the old one in place, and finish with Touch to mark the change. Per-vertex lists are
 * either empty or as long as the vertex list, so vertices go in first and the other lists after
 * them. Tangents can be given, computed once, or derived when read, in which case the version
 * number tells whether the cached list is out of date.
 */
#include "engine/mesh/Mesh.hpp"

#include <algorithm>

#include "engine/core/Errors.hpp"

namespace eng {

// The base is default-constructed, so name and hide flags are copied by hand. version_ and
// tangentsMadeAt_ are not taken over: the copy starts from their initial values.
Mesh::Mesh(const Mesh& other)
    : Object(), vertices_(other.vertices_), normals_(other.normals_), tangents_(other.tangents_),
      tangentsDerived_(other.tangentsDerived_), colors_(other.colors_), uvs_(other.uvs_),
      triangles_(other.triangles_), indexFormat_(other.indexFormat_), bounds_(other.bounds_) {
  SetName(other.name());
  SetHideFlags(other.hideFlags());
}

void Mesh::CheckPerVertex(size_t count, const char* what) const {
  // Zero entries are accepted and mean that the mesh has no such list.
  if (count != 0 && count != vertices_.size())
    throw ArgumentError("Mesh '" + name() + "': " + what + " has " + std::to_string(count) +
                        " entries, but the mesh has " + std::to_string(vertices_.size()) + " vertices");
}

// Takes the count about to be stored, so it can run before the vertices are replaced.
void Mesh::CheckVertexCount(size_t count) const {
  if (indexFormat_ == IndexFormat::UInt16 && count > kMaxUInt16Vertices)
    throw ArgumentError("Mesh '" + name() + "': " + std::to_string(count) +
                        " vertices do not fit 16-bit indices; set IndexFormat::UInt32 first");
}

// `from` skips the range check for indices the caller already knows to be good; the multiple-of-3
// test still covers the whole list. With 4 vertices, the valid indices are 0 to 3.
void Mesh::CheckTriangles(std::span<const int> tris, size_t vertexCount, size_t from) const {
  if (tris.size() % 3 != 0)
    throw ArgumentError("Mesh '" + name() + "': the triangle list has " + std::to_string(tris.size()) +
                        " indices, not a multiple of 3");
  const int n = static_cast<int>(vertexCount);
  for (size_t i = from; i < tris.size(); ++i)
    if (tris[i] < 0 || tris[i] >= n)
      throw ArgumentError("Mesh '" + name() + "': triangle index " + std::to_string(tris[i]) + " at " +
                          std::to_string(i) + " is out of bounds (vertex count " + std::to_string(n) + ")");
}

// Restores the length rule after the vertices change. Lists that still match are kept, even if the
// positions differ; the others are emptied rather than cut or padded.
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
  // One index past the end drops the whole list: going from 4 vertices to 3 clears triangles that
  // use index 3, but keeps a list that uses only 0 to 2. Bounds are not updated here.
  if (std::any_of(triangles_.begin(), triangles_.end(), [count](int i) { return i >= count; })) triangles_.clear();
}

void Mesh::SetVertices(std::span<const Vector3> v) {
  CheckVertexCount(v.size());
  vertices_.assign(v.begin(), v.end());
  VerticesResized();
  Touch();
}

// Takes over the caller's buffer instead of copying; if the check throws, the caller's vector has
// not been moved from.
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

const std::vector<Vector4>& Mesh::tangents() const {
  // Any change that grows the version makes the cached list stale, so several edits in a row cost
  // one rebuild, at the next read.
  if (tangentsDerived_ && tangentsMadeAt_ != version_) {
    // No Touch here: filling the cache is not a change to the mesh, and a new version would make
    // the list stale again at once.
    MakeTangents(tangents_);
    tangentsMadeAt_ = version_;
  }
  return tangents_;
}

void Mesh::SetTangents(std::span<const Vector4> t) {
  CheckPerVertex(t.size(), "the tangent list");
  // A list given explicitly ends derivation; otherwise the next read would overwrite it.
  tangentsDerived_ = false;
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

// UV is called just for its range check, which has to come before the channel is used as an index.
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
  CheckTriangles(tris, vertices_.size());
  triangles_.assign(tris.begin(), tris.end());
  // Bounds cover all vertices, including those that no triangle uses.
  if (calculateBounds) RecalculateBounds();
  Touch();
}

void Mesh::SetTriangles(std::vector<int>&& tris, bool calculateBounds) {
  CheckTriangles(tris, vertices_.size());
  triangles_ = std::move(tris);
  if (calculateBounds) RecalculateBounds();
  Touch();
}

void Mesh::SetIndexFormat(IndexFormat f) {
  // Going back to 16-bit indices is refused while the mesh holds too many vertices. The stored
  // indices stay int in either format.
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
    // Starts from a real vertex, not zero, so the box does not stretch to the origin: (2, 0, 0)
    // and (5, 1, 0) give exactly those two corners.
    Vector3 mn = vertices_[0], mx = vertices_[0];
    for (const Vector3& v : vertices_) {
      mn = glm::min(mn, v);
      mx = glm::max(mx, v);
    }
    bounds_ = Bounds::FromMinMax(mn, mx);
  }
  Touch();
}

// Vertices shared by several triangles get a blended normal, while vertices duplicated along an
// edge keep separate ones, and so a hard edge.
void Mesh::RecalculateNormals() {
  std::vector<Vector3> n(vertices_.size(), Vector3(0));
  for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
    const int a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
    // Clockwise front faces in a left-handed world: (b - a) x (c - a) points out of the front.
    Vector3 face = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    // The cross product is added without normalising. Its length is twice the triangle's area, so
    // larger faces weigh more. For a (0, 0, 0), b (0, 1, 0), c (1, 0, 0) it is (0, 0, -1).
    n[a] += face;
    n[b] += face;
    n[c] += face;
  }
  for (auto& v : n) {
    float l = glm::length(v);
    // A vertex used by no triangle, or only by triangles without area, gets a zero normal instead
    // of a division by zero.
    v = l > 1e-20f ? v / l : Vector3(0);
  }
  normals_ = std::move(n);
  Touch();
}

void Mesh::RecalculateTangents() {
  // The result is fixed from here on: later edits do not refresh it unless this is called again or
  // DeriveTangentsOnRead is turned on.
  tangentsDerived_ = false;
  MakeTangents(tangents_);
  Touch();
}

void Mesh::DeriveTangentsOnRead() {
  tangentsDerived_ = true;
  tangentsMadeAt_ = 0; // versions start at 1
  Touch();
}

void Mesh::MakeTangents(std::vector<Vector4>& out) const {
  const size_t n = vertices_.size();
  const auto& uv0 = uvs_[0];
  // Without a normal and a channel 0 coordinate for every vertex there is nothing to derive from,
  // so each vertex gets +x with sign 1.
  if (normals_.size() != n || uv0.size() != n) {
    out.assign(n, Vector4(1, 0, 0, 1));
    return;
  }
  std::vector<Vector3> tan(n, Vector3(0)), bit(n, Vector3(0));
  for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
    const int a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
    const Vector3 e1 = vertices_[b] - vertices_[a], e2 = vertices_[c] - vertices_[a];
    const Vector2 d1 = uv0[b] - uv0[a], d2 = uv0[c] - uv0[a];
    // Twice the signed area of the triangle in texture space. Near zero means its coordinates
    // collapse to a line or point, and it adds nothing to its vertices.
    const float det = d1.x * d2.y - d2.x * d1.y;
    if (std::fabs(det) < 1e-20f) continue;
    const float r = 1.0f / det;
    // Solves for the world directions in which u and v grow. With edges (1, 0, 0) and (0, 1, 0)
    // and texture steps (0.5, 0) and (0, 0.5), det is 0.25 and t is (2, 0, 0): two world units per
    // texture unit.
    const Vector3 t = (e1 * d2.y - e2 * d1.y) * r;
    const Vector3 bt = (e2 * d1.x - e1 * d2.x) * r;
    for (int k : {a, b, c}) {
      tan[k] += t;
      bit[k] += bt;
    }
  }
  out.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const Vector3 nn = normals_[i];
    Vector3 t = tan[i] - nn * glm::dot(nn, tan[i]); // Gram-Schmidt against the normal
    float l = glm::length(t);
    if (l < 1e-20f) {
      // No usable texture gradient: any direction across the normal will do.
      t = std::fabs(nn.x) < 0.9f ? glm::cross(nn, Vector3(1, 0, 0)) : glm::cross(nn, Vector3(0, 1, 0));
      l = glm::length(t);
      // Still zero only when the normal itself has next to no length, as RecalculateNormals leaves
      // on unused vertices; the 0.9 test keeps the chosen axis from running along a unit normal.
      if (l < 1e-20f) {
        out[i] = Vector4(1, 0, 0, 1);
        continue;
      }
    }
    t /= l;
    // w records whether the texture is mirrored: multiplying cross(normal, tangent) by it gives
    // the side on which v grows. In the example above with normal (0, 0, 1), the cross product is
    // (0, 1, 0), which agrees with v, so w is 1.
    const float w = glm::dot(glm::cross(nn, t), bit[i]) < 0 ? -1.0f : 1.0f;
    out[i] = Vector4(t, w);
  }
}

// Replaces the ends of the lists while keeping their beginnings. The caller passes complete new
// lists whose entries before fromVertex and fromIndex equal the present ones; this is not
// compared, and those entries are not copied where the mesh already has them.
void Mesh::RewriteFrom(size_t fromVertex, size_t fromIndex, std::span<const Vector3> vertices,
                       std::span<const Vector3> normals, std::span<const std::vector<Vector2>> uvs,
                       std::span<const int> triangles) {
  const size_t n = vertices.size(), oldCount = vertices_.size();
  if (fromVertex > oldCount || fromVertex > n || fromIndex > triangles_.size() || fromIndex > triangles.size())
    throw ArgumentError("Mesh '" + name() + "': a rewrite from vertex " + std::to_string(fromVertex) + " and index " +
                        std::to_string(fromIndex) + " keeps more than the mesh (" + std::to_string(oldCount) +
                        " vertices, " + std::to_string(triangles_.size()) + " indices) or the new lists (" +
                        std::to_string(n) + ", " + std::to_string(triangles.size()) + ") hold");
  if (uvs.size() > static_cast<size_t>(kUVChannels))
    throw ArgumentError("Mesh '" + name() + "': " + std::to_string(uvs.size()) + " texture channels (at most 8)");
  CheckVertexCount(n);
  // Measures against the new vertex count; CheckPerVertex would use the old one, as vertices_ has
  // not changed yet.
  auto perVertex = [&](size_t count, const char* what) {
    if (count != 0 && count != n)
      throw ArgumentError("Mesh '" + name() + "': " + what + " has " + std::to_string(count) +
                          " entries, but the mesh has " + std::to_string(n) + " vertices");
  };
  perVertex(normals.size(), "the normal list");
  for (const auto& uv : uvs) perVertex(uv.size(), "the texture-coordinate list");
  // Kept indices may point past a shorter mesh.
  CheckTriangles(triangles, n, n < oldCount ? 0 : fromIndex);

  // The tail of each list after the kept entries; the whole list where the mesh had none of it.
  auto tail = [&](auto& list, auto source, size_t from) {
    if (source.empty()) {
      list.clear();
    } else if (list.size() < from) {
      list.assign(source.begin(), source.end());
    } else {
      // Going from 100 to 120 vertices with 90 kept, the list grows to 120 and entries 90 to 119
      // are copied.
      list.resize(source.size());
      std::copy(source.begin() + static_cast<std::ptrdiff_t>(from), source.end(),
                list.begin() + static_cast<std::ptrdiff_t>(from));
    }
  };
  const bool normalsWhole = normals_.size() == oldCount;
  tail(vertices_, vertices, fromVertex);
  if (!normalsWhole) normals_.clear();
  tail(normals_, normals, fromVertex);
  for (size_t c = 0; c < uvs_.size(); ++c) {
    auto& list = uvs_[c];
    // A channel that was not complete has no beginning worth keeping, so it is emptied and filled
    // from the source. Channels the caller did not pass end up empty.
    if (list.size() != oldCount) list.clear();
    tail(list, c < uvs.size() ? std::span<const Vector2>(uvs[c]) : std::span<const Vector2>(), fromVertex);
  }
  // Colours and tangents are not passed in, so they survive only when the vertex count still
  // matches. Bounds stay as they were; the caller updates them.
  if (colors_.size() != n) colors_.clear();
  if (tangents_.size() != n) tangents_.clear();
  tail(triangles_, triangles, fromIndex);
  Touch();
}

void Mesh::Clear() {
  // Derivation is switched off too, so DeriveTangentsOnRead has to be called again after a Clear.
  // Name and index format are kept.
  tangentsDerived_ = false;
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
