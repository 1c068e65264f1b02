#pragma once
// Queries on built navigation meshes, without a scene or an engine: the nearest mesh point to any
// point (at any distance, made safe for points far away) and a mesh's triangles.
#include <DetourNavMeshQuery.h>

#include <memory>
#include <span>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/navigation/NavBuild.hpp"
#include "engine/navigation/Navigation.hpp"

namespace eng {

struct DetourQueryFree {
  void operator()(dtNavMeshQuery* p) const;
};

// A built mesh with its Detour query, its bounds and the query's scratch space.
struct NavQueryMesh {
  std::unique_ptr<dtNavMesh, DetourMeshFree> nav;
  std::unique_ptr<dtNavMeshQuery, DetourQueryFree> query;
  float bmin[3]{}, bmax[3]{};
  dtQueryFilter filter; // every polygon flag (what the crowd moves over)
  std::vector<dtPolyRef> scratch;

  // Takes the built mesh and starts its query; false when Detour's query cannot start.
  bool Init(BuiltNavMesh&& built);
  // The mesh's triangles in world space, three points each.
  std::vector<Vector3> Triangles() const;
};

// The nearest point of `meshes` within maxDistance of `p`, among the areas of `areaMask` (any
// distance works, up to the largest finite float); `refOut` gets its polygon. Without one it
// returns false with `hit` cleared and its distance kMaxFloat; for a negative distance or a point
// that is not finite, with `hit` only cleared.
bool SampleNearest(std::span<NavQueryMesh* const> meshes, Vector3 p, float maxDistance, int areaMask, NavMeshHit& hit,
                   dtPolyRef* refOut = nullptr);

} // namespace eng
