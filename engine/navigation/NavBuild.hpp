#pragma once
// A Detour navigation mesh from collected geometry: Recast's pipeline (heightfield, filters,
// obstacles carved, erosion by the agent radius, regions, contours, polygons, detail) with the
// constants below. No engine state: what goes in is the geometry, the obstacles and the settings.
#include <Recast.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/navigation/NavGeometry.hpp"
#include "engine/navigation/Navigation.hpp"

class dtNavMesh;
struct dtNavMeshCreateParams;

namespace eng {

namespace navbuild {
inline constexpr float kMaxEdgeLength = 12.0f;         // world units; contour edges longer than this are split
inline constexpr float kMaxSimplificationError = 1.3f; // cells a simplified contour may stray from the raw one
inline constexpr int kMinRegionSide = 8;               // cells: smaller regions are dropped (8 x 8)
inline constexpr int kMergeRegionSide = 20;            // cells: regions below 20 x 20 merge with neighbours
inline constexpr int kMaxVertsPerPoly = 6;
inline constexpr float kDetailSampleCells = 6;              // detail samples every 6 cells
inline constexpr long long kMaxGridCells = 4096LL * 4096LL; // beyond this the area is refused
// Geometry may lie at most this many cells from the origin: a float step there is 1/16 of a cell.
inline constexpr float kMaxCellsFromOrigin = 1 << 19;
inline constexpr unsigned short kWalkFlag = 1; // poly flag of the walkable area
} // namespace navbuild

// Recast's polygons and their detail, as one box of the pipeline made them.
struct RecastPolys {
  struct PolyFree {
    void operator()(rcPolyMesh* p) const;
  };
  struct DetailFree {
    void operator()(rcPolyMeshDetail* p) const;
  };
  std::unique_ptr<rcPolyMesh, PolyFree> pmesh;
  std::unique_ptr<rcPolyMeshDetail, DetailFree> dmesh;
};

// Recast's settings from ours (the box and its border are left to the caller).
rcConfig NavConfig(const NavMeshBuildSettings& settings);
// The box round the geometry and its grid size into `cfg`; false (logged) when the area lies too
// far out or is too large.
bool NavBounds(const NavGeometry& geometry, const NavMeshBuildSettings& settings, const std::string& where,
               rcConfig& cfg);
// The pipeline over `cfg`'s box (with `cfg.borderSize` cells round it): heightfield, filters,
// obstacles and cylinders cut, erosion, regions, contours, polygons and detail, the walkable
// polygons flagged. False (logged "<where>: <stage> failed") on a failure; no polygons is no
// failure.
bool RecastBox(const NavGeometry& geometry, const std::vector<NavObstacleArea>& obstacles,
               std::span<const NavCarveCylinder> cylinders, const NavMeshBuildSettings& settings, const rcConfig& cfg,
               const std::string& where, RecastPolys& out);
// Detour's creation parameters for the polygons (the tile's place is left to the caller).
void FillCreateParams(const RecastPolys& polys, const NavMeshBuildSettings& settings, const rcConfig& cfg,
                      dtNavMeshCreateParams& params);

struct DetourMeshFree {
  void operator()(dtNavMesh* p) const;
};

struct BuiltNavMesh {
  std::unique_ptr<dtNavMesh, DetourMeshFree> nav;
  float bmin[3]{}, bmax[3]{};
  int polyCount = 0;
};

// Builds the mesh; on failure logs "<where>: <stage> failed" (or why nothing is walkable) and
// returns false.
bool BuildNavMesh(const NavGeometry& geometry, const std::vector<NavObstacleArea>& obstacles,
                  const NavMeshBuildSettings& settings, const std::string& where, BuiltNavMesh& out);

} // namespace eng
