#include "engine/navigation/NavSampling.hpp"

#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

namespace {
constexpr int kQueryMaxNodes = 2048; // search nodes of a mesh's query
} // namespace

void DetourQueryFree::operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }

bool NavQueryMesh::Init(BuiltNavMesh&& built) {
  nav = std::move(built.nav);
  query.reset(dtAllocNavMeshQuery());
  if (dtStatusFailed(query->init(nav.get(), kQueryMaxNodes))) return false;
  dtVcopy(bmin, built.bmin);
  dtVcopy(bmax, built.bmax);
  filter.setIncludeFlags(0xffff);
  scratch.resize(static_cast<size_t>(built.polyCount) + 16);
  return true;
}

std::vector<Vector3> NavQueryMesh::Triangles() const {
  std::vector<Vector3> out;
  const dtNavMesh& mesh = *nav;
  for (int t = 0; t < mesh.getMaxTiles(); ++t) {
    const dtMeshTile* tile = mesh.getTile(t);
    if (!tile || !tile->header) continue;
    for (int i = 0; i < tile->header->polyCount; ++i) {
      const dtPoly& poly = tile->polys[i];
      if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
      const dtPolyDetail& pd = tile->detailMeshes[i];
      for (int j = 0; j < pd.triCount; ++j) {
        const unsigned char* tri = &tile->detailTris[(pd.triBase + static_cast<unsigned>(j)) * 4];
        for (int k = 0; k < 3; ++k) {
          const float* v = tri[k] < poly.vertCount ? &tile->verts[poly.verts[tri[k]] * 3]
                                                   : &tile->detailVerts[(pd.vertBase + tri[k] - poly.vertCount) * 3];
          out.push_back({v[0], v[1], v[2]});
        }
      }
    }
  }
  return out;
}

bool SampleNearest(std::span<NavQueryMesh* const> meshes, Vector3 p, float maxDistance, int areaMask, NavMeshHit& hit,
                   dtPolyRef* refOut) {
  hit = NavMeshHit{};
  if (!(maxDistance >= 0) || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  dtQueryFilter filter;
  filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
  double best = std::numeric_limits<double>::infinity();
  for (NavQueryMesh* mp : meshes) {
    NavQueryMesh& m = *mp;
    // Detour's nearest-poly search walks every tile cell that its box covers and quietly finds
    // nothing for huge boxes: search only the part of the box that overlaps the mesh, starting
    // small and growing, so a nearby point costs a nearby query.
    // Detour's closest-point code overflows (and crashes) on points about 1e19 away: ask it about
    // the point moved to within a million units of the mesh; distances are still measured from p.
    float pos[3];
    for (int i = 0; i < 3; ++i) pos[i] = std::clamp(p[i], m.bmin[i] - 1e6f, m.bmax[i] + 1e6f);
    double reach = 0;
    for (int i = 0; i < 3; ++i)
      reach = std::max({reach, std::fabs(double(p[i]) - m.bmin[i]), std::fabs(double(p[i]) - m.bmax[i])});
    double limit = std::min<double>(maxDistance, reach + 1.0);
    for (double half = std::min(2.0, limit);; half = std::min(half * 4.0, limit)) {
      float lo[3], hi[3];
      bool empty = false, whole = true;
      for (int i = 0; i < 3; ++i) {
        double a = std::max<double>(double(p[i]) - half, m.bmin[i]);
        double b = std::min<double>(double(p[i]) + half, m.bmax[i]);
        if (a > b) empty = true;
        whole = whole && a <= m.bmin[i] && b >= m.bmax[i];
        lo[i] = static_cast<float>(a);
        hi[i] = static_cast<float>(b);
      }
      double found = std::numeric_limits<double>::infinity();
      if (!empty) {
        float center[3], ext[3];
        for (int i = 0; i < 3; ++i) {
          center[i] = (lo[i] + hi[i]) * 0.5f;
          ext[i] = std::max((hi[i] - lo[i]) * 0.5f, 0.01f);
        }
        int count = 0;
        if (dtStatusFailed(m.query->queryPolygons(center, ext, &filter, m.scratch.data(), &count,
                                                  static_cast<int>(m.scratch.size()))))
          count = 0;
        for (int i = 0; i < count; ++i) {
          float closest[3];
          bool over = false;
          dtPolyRef ref = m.scratch[static_cast<size_t>(i)];
          if (dtStatusFailed(m.query->closestPointOnPoly(ref, pos, closest, &over))) continue;
          double qx = double(closest[0]) - pos[0], qy = double(closest[1]) - pos[1], qz = double(closest[2]) - pos[2];
          double d = std::sqrt(qx * qx + qy * qy + qz * qz); // from the point Detour was asked about
          found = std::min(found, d);
          if (d < best) {
            best = d;
            double dx = double(closest[0]) - p.x, dy = double(closest[1]) - p.y, dz = double(closest[2]) - p.z;
            hit.position = {closest[0], closest[1], closest[2]};
            hit.distance = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
            unsigned char area = 0;
            m.nav->getPolyArea(ref, &area);
            hit.mask = 1 << area;
            hit.hit = true;
            if (refOut) *refOut = ref;
          }
        }
      }
      // A point within `half` is the nearest of the whole mesh: nothing outside the box is closer.
      if (found <= half || half >= limit || whole) break; // a box over the whole mesh is final
    }
  }
  if (!hit.hit || hit.distance > maxDistance) {
    hit = NavMeshHit{};
    hit.distance = kMaxFloat;
    return false;
  }
  return true;
}

} // namespace eng
