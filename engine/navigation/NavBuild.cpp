/*
 * Turns triangles and obstacle outlines into a single-tile Detour navigation mesh, with Recast
 * doing the voxel and polygon stages. Settings in world units become a cell-based configuration,
 * which the bounds step completes, refusing areas too large or too far from the origin. The Recast
 * stages then run in a fixed sequence, and their polygons are packed into data that the Detour
 * mesh takes over. A failed step is logged with `where` and ends the build with false.
 */
#include "engine/navigation/NavBuild.hpp"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Log.hpp"

namespace eng {

using namespace navbuild;

void DetourMeshFree::operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }

namespace {
// Frees the Recast object on whichever return ends the build; the two structs below do the same
// for their stages.
struct HF {
  rcHeightfield* p = rcAllocHeightfield();
  ~HF() { rcFreeHeightField(p); }
};
struct CHF {
  rcCompactHeightfield* p = rcAllocCompactHeightfield();
  ~CHF() { rcFreeCompactHeightfield(p); }
};
struct CS {
  rcContourSet* p = rcAllocContourSet();
  ~CS() { rcFreeContourSet(p); }
};
} // namespace

void RecastPolys::PolyFree::operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
void RecastPolys::DetailFree::operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }

// Recast counts these sizes in whole cells. Height and radius round up and climb rounds down, so
// rounding errs towards less walkable ground: with cells of 0.2, a radius of 0.5 becomes 3 cells
// and a climb of 0.5 becomes 2. Bounds and grid size stay zero until NavBounds fills them.
rcConfig NavConfig(const NavMeshBuildSettings& bs) {
  rcConfig cfg{};
  cfg.cs = bs.cellSize;
  cfg.ch = bs.cellHeight;
  cfg.walkableSlopeAngle = bs.agentMaxSlope;
  cfg.walkableHeight = static_cast<int>(std::ceil(bs.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(bs.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(bs.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(kMaxEdgeLength / cfg.cs);
  cfg.maxSimplificationError = kMaxSimplificationError;
  // Region limits are counted in cells of area, hence the squared sides.
  cfg.minRegionArea = kMinRegionSide * kMinRegionSide;
  cfg.mergeRegionArea = kMergeRegionSide * kMergeRegionSide;
  cfg.maxVertsPerPoly = kMaxVertsPerPoly;
  cfg.detailSampleDist = cfg.cs * kDetailSampleCells;
  cfg.detailSampleMaxError = cfg.ch;
  return cfg;
}

// Needs the cell size already in `cfg`, and at least one vertex, since rcCalcBounds starts from
// the first.
bool NavBounds(const NavGeometry& geo, const NavMeshBuildSettings& bs, const std::string& where, rcConfig& cfg) {
  int nverts = static_cast<int>(geo.verts.size() / 3);
  rcCalcBounds(geo.verts.data(), nverts, cfg.bmin, cfg.bmax);
  cfg.bmax[1] += bs.agentHeight; // room to stand on the highest surface
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // So far from the origin that a step of a float comes near a cell, rasterising skips cells or
  // writes outside the grid (found by fuzzing: a ground at z 3.7e10 crashed the build).
  float reach = 0;
  for (int i = 0; i < 3; ++i) reach = std::max({reach, std::fabs(cfg.bmin[i]), std::fabs(cfg.bmax[i])});
  if (!(reach <= cfg.cs * kMaxCellsFromOrigin)) {
    Log::Error(where + ": the walkable area lies too far from the origin for cell size " + std::to_string(cfg.cs));
    return false;
  }
  // Widened before multiplying: a 70000 x 70000 grid has 4.9 billion cells, more than a 32-bit int
  // holds.
  if (static_cast<int64_t>(cfg.width) * cfg.height > kMaxGridCells) {
    Log::Error(where + ": the walkable area is too large for cell size " + std::to_string(cfg.cs));
    return false;
  }
  return true;
}

// Expects `cfg` as completed by NavBounds. After a failure `out` may hold half-built meshes, so
// use it only when this returns true.
bool RecastBox(const NavGeometry& geo, const std::vector<NavObstacleArea>& obstacles,
               std::span<const NavCarveCylinder> cylinders, const NavMeshBuildSettings& bs, const rcConfig& cfg,
               const std::string& where, RecastPolys& out) {
  rcContext ctx(false);
  int nverts = static_cast<int>(geo.verts.size() / 3), ntris = static_cast<int>(geo.tris.size() / 3);
  HF hf;
  CHF chf;
  CS cset;
  out.pmesh.reset(rcAllocPolyMesh());
  out.dmesh.reset(rcAllocPolyMeshDetail());
  auto fail = [&](const char* stage) {
    Log::Error(where + ": " + stage + " failed");
    return false;
  };
  if (!rcCreateHeightfield(&ctx, *hf.p, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("heightfield");
  // Starts at 0, the null area, because rcMarkWalkableTriangles writes only the entries of
  // triangles that are flat enough. Steep ones are rasterised too and still block the space they
  // fill.
  std::vector<unsigned char> areas(static_cast<size_t>(ntris), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, geo.verts.data(), nverts, geo.tris.data(), ntris, areas.data());
  if (!rcRasterizeTriangles(&ctx, geo.verts.data(), nverts, geo.tris.data(), areas.data(), ntris, *hf.p,
                            cfg.walkableClimb))
    return fail("rasterising");
  // This filter can make spans walkable where a low step is within the climb; the next two only
  // take walkability away. Run after them, it could bring removed ledges back.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf.p);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf.p);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf.p);
  if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf.p, *chf.p))
    return fail("compact heightfield");
  // Obstacles are cut before erosion, so the agent radius keeps walkers off them too.
  for (const NavObstacleArea& o : obstacles) {
    // Three corners of x, y and z make 9 floats; fewer enclose no area. The lower limit drops by
    // the climb so that floor just below the obstacle is cut as well.
    if (o.outline.size() >= 9)
      rcMarkConvexPolyArea(&ctx, o.outline.data(), static_cast<int>(o.outline.size() / 3), o.ymin - bs.agentMaxClimb,
                           o.ymax, RC_NULL_AREA, *chf.p);
  }
  for (const NavCarveCylinder& c : cylinders) {
    // The base drops by the climb and the height grows by it, so the top stays put: base 1, height
    // 2 and climb 0.5 cut from 0.5 to 3.
    const float base[3] = {c.base.x, c.base.y - bs.agentMaxClimb, c.base.z};
    rcMarkCylinderArea(&ctx, base, c.radius, c.height + bs.agentMaxClimb, RC_NULL_AREA, *chf.p);
  }
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf.p)) return fail("erosion");
  // rcBuildRegions grows its regions from this field, so it is built first, on the eroded area.
  if (!rcBuildDistanceField(&ctx, *chf.p)) return fail("distance field");
  if (!rcBuildRegions(&ctx, *chf.p, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");
  if (!rcBuildContours(&ctx, *chf.p, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset.p)) return fail("contours");
  if (!rcBuildPolyMesh(&ctx, *cset.p, cfg.maxVertsPerPoly, *out.pmesh)) return fail("polygon mesh");
  if (!rcBuildPolyMeshDetail(&ctx, *out.pmesh, *chf.p, cfg.detailSampleDist, cfg.detailSampleMaxError, *out.dmesh))
    return fail("detail mesh");
  // Polygon corners are 16-bit indices with 0xffff marking an unused one, so at most 65534
  // vertices pass.
  if (out.pmesh->nverts >= 0xffff) return fail("vertex count (over 65535)");
  for (int i = 0; i < out.pmesh->npolys; ++i) {
    // The flag is set before the next line replaces the area, because both lines test for Recast's
    // own value.
    out.pmesh->flags[i] = out.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
    if (out.pmesh->areas[i] == RC_WALKABLE_AREA) out.pmesh->areas[i] = nav::kWalkableArea;
  }
  return true;
}

// Hands over pointers, not copies: `polys` must live until dtCreateNavMeshData has run. `params`
// must arrive zeroed, since fields such as the off-mesh connections are not set here.
void FillCreateParams(const RecastPolys& polys, const NavMeshBuildSettings& bs, const rcConfig& cfg,
                      dtNavMeshCreateParams& params) {
  const rcPolyMesh& pm = *polys.pmesh;
  const rcPolyMeshDetail& dm = *polys.dmesh;
  params.verts = pm.verts;
  params.vertCount = pm.nverts;
  params.polys = pm.polys;
  params.polyAreas = pm.areas;
  params.polyFlags = pm.flags;
  params.polyCount = pm.npolys;
  params.nvp = pm.nvp;
  params.detailMeshes = dm.meshes;
  params.detailVerts = dm.verts;
  params.detailVertsCount = dm.nverts;
  params.detailTris = dm.tris;
  params.detailTriCount = dm.ntris;
  params.walkableHeight = bs.agentHeight;
  params.walkableRadius = bs.agentRadius;
  params.walkableClimb = bs.agentMaxClimb;
  rcVcopy(params.bmin, pm.bmin);
  rcVcopy(params.bmax, pm.bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
}

bool BuildNavMesh(const NavGeometry& geo, const std::vector<NavObstacleArea>& obstacles, const NavMeshBuildSettings& bs,
                  const std::string& where, BuiltNavMesh& out) {
  rcConfig cfg = NavConfig(bs);
  if (!NavBounds(geo, bs, where, cfg)) return false;
  RecastPolys polys;
  if (!RecastBox(geo, obstacles, {}, bs, cfg, where, polys)) return false;
  // The Recast stages can succeed with no polygons at all, so this case needs its own check.
  if (polys.pmesh->npolys == 0) {
    Log::Error(where + ": no walkable surface is left (sources too small, steep or covered by obstacles)");
    return false;
  }
  auto fail = [&](const char* stage) {
    Log::Error(where + ": " + stage + " failed");
    return false;
  };
  dtNavMeshCreateParams params{};
  FillCreateParams(polys, bs, cfg, params);
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) return fail("Detour data");
  out.nav.reset(dtAllocNavMesh());
  // With DT_TILE_FREE_DATA the mesh frees `data` itself, but only once init has succeeded; after a
  // failure it still belongs to this function.
  if (dtStatusFailed(out.nav->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    out.nav.reset();
    return fail("Detour mesh");
  }
  rcVcopy(out.bmin, polys.pmesh->bmin);
  rcVcopy(out.bmax, polys.pmesh->bmax);
  out.polyCount = polys.pmesh->npolys;
  return true;
}

} // namespace eng
