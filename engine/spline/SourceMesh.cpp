/*
 * Derives the vertices and triangles of a mesh after rotation, scale and translation, working on
 * first request and caching the result. The setters return a changed copy and leave the original
 * alone; without a live mesh the derived data is empty and its measures are 0.
 */
#include "engine/spline/SourceMesh.hpp"

#include <algorithm>

namespace eng {

SourceMesh SourceMesh::Build(Ref<Mesh> mesh) {
  SourceMesh s;
  s.mesh_ = std::move(mesh);
  return s;
}

SourceMesh SourceMesh::Translate(Vector3 t) const {
  SourceMesh s = *this;
  s.translation_ = t;
  // The copy begins by sharing the source's cached data, derived with the old translation;
  // dropping it makes the next read derive again.
  s.data_.reset();
  return s;
}
SourceMesh SourceMesh::Rotate(Quaternion q) const {
  SourceMesh s = *this;
  s.rotation_ = q;
  s.data_.reset();
  return s;
}
SourceMesh SourceMesh::Scale(Vector3 sc) const {
  SourceMesh s = *this;
  s.scale_ = sc;
  s.data_.reset();
  return s;
}

const SourceMesh::Data& SourceMesh::Derived() const {
  if (data_) return *data_;
  auto d = std::make_shared<Data>();
  if (Mesh* m = mesh_.TryGet()) {
    const auto& pos = m->vertices();
    const auto& nrm = m->normals();
    d->vertices.resize(pos.size());
    for (size_t i = 0; i < pos.size(); ++i) {
      MeshVertex& v = d->vertices[i];
      v.position = rotation_ * pos[i] * scale_ + translation_;
      v.normal = i < nrm.size() ? rotation_ * nrm[i] : Vector3(0);
    }
    d->triangles = m->triangles();
    // Each negative component mirrors the mesh: scale (-1, 1, 1) needs two corners of each
    // triangle swapped, while in (-1, -1, 1) the mirrorings cancel out.
    const int negatives = (scale_.x < 0) + (scale_.y < 0) + (scale_.z < 0);
    if (negatives % 2 == 1)
      for (size_t i = 0; i + 2 < d->triangles.size(); i += 3) std::swap(d->triangles[i + 1], d->triangles[i + 2]);
    if (!d->vertices.empty()) {
      auto [mn, mx] =
          std::minmax_element(d->vertices.begin(), d->vertices.end(),
                              [](const MeshVertex& a, const MeshVertex& b) { return a.position.x < b.position.x; });
      d->minX = mn->position.x;
      d->length = mx->position.x - mn->position.x;
    }
  }
  data_ = d;
  return *data_;
}

} // namespace eng
