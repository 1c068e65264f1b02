#pragma once
// A navigation mesh in square tiles, built from collected geometry like the one-piece mesh (the
// same Recast pipeline and constants), whose tiles can be built again with cylinders cut out.
// No engine state: what goes in is the geometry, the obstacles, the settings and the cylinders.
#include <span>
#include <string>
#include <vector>

#include "engine/navigation/NavBuild.hpp"

namespace eng {

namespace navbuild {
inline constexpr int kTileCells = 64; // cells along a tile's side (12.8 units at the default cell size)
} // namespace navbuild

class NavTiledMesh {
public:
  // Builds every tile (`tileCells` cells a side) into `out` (its bounds are the whole area's);
  // false (logged) when the area is refused, a tile fails or no tile has a walkable polygon.
  bool Build(const NavGeometry& geometry, const std::vector<NavObstacleArea>& obstacles,
             const NavMeshBuildSettings& settings, const std::string& where, BuiltNavMesh& out,
             int tileCells = navbuild::kTileCells);
  // Builds again, on the mesh that Build made, every tile that one of `touched` reaches (with
  // the agent's border round it), cutting out `cut`. Returns the tiles built again, or -1 when
  // one failed (logged; that tile is left empty).
  int Rebuild(dtNavMesh& nav, std::span<const NavCarveCylinder> touched, std::span<const NavCarveCylinder> cut);

  int tilesX() const { return tilesX_; }
  int tilesZ() const { return tilesZ_; }
  // The walkable polygons of every tile now (the queries size their scratch space by it).
  int PolyCount(const dtNavMesh& nav) const;

private:
  // Builds tile (tx, tz) with the cylinders of `cut` that reach it and puts it in place of the
  // old one; false when it failed.
  bool BuildTile(dtNavMesh& nav, int tx, int tz, std::span<const NavCarveCylinder> cut);
  // The tiles whose box (border included) the cylinder reaches.
  void TilesOf(const NavCarveCylinder& c, int& x0, int& z0, int& x1, int& z1) const;

  NavGeometry geometry_;
  std::vector<NavObstacleArea> obstacles_;
  NavMeshBuildSettings settings_;
  std::string where_;
  rcConfig whole_{}; // the whole area: its box and the settings every tile shares
  int tileCells_ = navbuild::kTileCells;
  int tilesX_ = 0, tilesZ_ = 0;
  float tileSide_ = 0; // world units
  std::vector<NavCarveCylinder> reaching_; // scratch: the cylinders of one tile
};

} // namespace eng
