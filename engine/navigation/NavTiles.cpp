/*
 * Divides a navigation mesh into a grid of square tiles and can build single tiles again with
 * cylinders cut out. Build keeps copies of the geometry, obstacles and settings, lays the grid
 * over whole_ and fills it through BuildTile. Rebuild marks the tiles that the changed cylinders
 * reach and sends them through the same BuildTile, from the kept geometry. Build must therefore
 * run first, and Rebuild needs the mesh it made, because tile positions are worked out from
 * whole_.
 */
#include "engine/navigation/NavTiles.hpp"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.hpp"

namespace eng {

using namespace navbuild;

namespace {
int NextPow2(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}
// Rounds up: 5 gives 3, since 1 << 2 is still below 5.
int Log2(int v) {
  int b = 0;
  while ((1 << b) < v) ++b;
  return b;
}
} // namespace

bool NavTiledMesh::Build(const NavGeometry& geo, const std::vector<NavObstacleArea>& obstacles,
                         const NavMeshBuildSettings& bs, const std::string& where, BuiltNavMesh& out,
                         int tileCells) {
  tileCells_ = std::max(8, tileCells);
  geometry_ = geo;
  obstacles_ = obstacles;
  settings_ = bs;
  where_ = where;
  whole_ = NavConfig(bs);
  if (!NavBounds(geometry_, bs, where, whole_)) return false;
  tileSide_ = static_cast<float>(tileCells_) * whole_.cs;
  // Rounded up, so a strip narrower than a tile still gets one: 130 cells at 64 a tile give 193 /
  // 64 = 3 tiles.
  tilesX_ = (whole_.width + tileCells_ - 1) / tileCells_;
  tilesZ_ = (whole_.height + tileCells_ - 1) / tileCells_;
  // Detour's polygon references share 22 bits between the tile and the polygon in it.
  const int tileBits = std::min(Log2(NextPow2(tilesX_ * tilesZ_)), 14);
  if (tilesX_ * tilesZ_ > (1 << tileBits)) {
    Log::Error(where + ": too many tiles (" + std::to_string(tilesX_ * tilesZ_) + ")");
    return false;
  }
  dtNavMeshParams params{};
  rcVcopy(params.orig, whole_.bmin);
  params.tileWidth = tileSide_;
  params.tileHeight = tileSide_;
  // A 10 by 10 grid takes 7 tile bits: 128 tile slots, and the 15 bits left allow 32768 polygons
  // in each tile.
  params.maxTiles = 1 << tileBits;
  params.maxPolys = 1 << (22 - tileBits);
  out.nav.reset(dtAllocNavMesh());
  if (dtStatusFailed(out.nav->init(&params))) {
    out.nav.reset();
    Log::Error(where + ": Detour tiled mesh failed");
    return false;
  }
  for (int z = 0; z < tilesZ_; ++z)
    for (int x = 0; x < tilesX_; ++x)
      if (!BuildTile(*out.nav, x, z, {})) {
        out.nav.reset();
        return false;
      }
  out.polyCount = PolyCount(*out.nav);
  if (out.polyCount == 0) {
    out.nav.reset();
    Log::Error(where + ": no walkable surface is left (sources too small, steep or covered by obstacles)");
    return false;
  }
  rcVcopy(out.bmin, whole_.bmin);
  rcVcopy(out.bmax, whole_.bmax);
  return true;
}

void NavTiledMesh::TilesOf(const NavCarveCylinder& c, int& x0, int& z0, int& x1, int& z1) const {
  // A tile is built from its own box and a border of the agent radius and three cells more.
  const float border = static_cast<float>(whole_.walkableRadius + 3) * whole_.cs;
  const float reach = c.radius + border;
  // floor keeps positions before the origin negative, where a plain cast would turn -0.5 into tile
  // 0. With tiles 12.8 wide from 0 and a reach of 2, a base at x = 12 spans 10 to 14: tiles 0 and
  // 1.
  auto cell = [&](float v, float origin) { return static_cast<int>(std::floor((v - origin) / tileSide_)); };
  // A cylinder wholly off the grid leaves x0 above x1 or z0 above z1, so the caller's loops do not
  // run.
  x0 = std::max(0, cell(c.base.x - reach, whole_.bmin[0]));
  x1 = std::min(tilesX_ - 1, cell(c.base.x + reach, whole_.bmin[0]));
  z0 = std::max(0, cell(c.base.z - reach, whole_.bmin[2]));
  z1 = std::min(tilesZ_ - 1, cell(c.base.z + reach, whole_.bmin[2]));
}

int NavTiledMesh::Rebuild(dtNavMesh& nav, std::span<const NavCarveCylinder> touched,
                          std::span<const NavCarveCylinder> cut) {
  if (tilesX_ <= 0 || tilesZ_ <= 0) return 0;
  std::vector<char> dirty(static_cast<size_t>(tilesX_) * static_cast<size_t>(tilesZ_), 0);
  for (const NavCarveCylinder& c : touched) {
    int x0 = 0, z0 = 0, x1 = -1, z1 = -1;
    TilesOf(c, x0, z0, x1, z1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) dirty[static_cast<size_t>(z) * static_cast<size_t>(tilesX_) + x] = 1;
  }
  int built = 0;
  bool ok = true;
  for (int z = 0; z < tilesZ_; ++z)
    for (int x = 0; x < tilesX_; ++x) {
      if (!dirty[static_cast<size_t>(z) * static_cast<size_t>(tilesX_) + x]) continue;
      // BuildTile stands first in the &&, so one failed tile does not keep the later ones from
      // being built.
      ok = BuildTile(nav, x, z, cut) && ok;
      ++built;
    }
  return ok ? built : -1;
}

bool NavTiledMesh::BuildTile(dtNavMesh& nav, int tx, int tz, std::span<const NavCarveCylinder> cut) {
  rcConfig cfg = whole_;
  cfg.tileSize = tileCells_;
  // The border lets the cut-back by the agent radius at a tile's edge see the geometry beyond it.
  // A walkableRadius of 3 cells gives a border of 6, so a 64-cell tile is built from 64 + 12 = 76
  // cells a side.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  cfg.bmin[0] = whole_.bmin[0] + static_cast<float>(tx) * tileSide_;
  cfg.bmin[2] = whole_.bmin[2] + static_cast<float>(tz) * tileSide_;
  cfg.bmax[0] = cfg.bmin[0] + tileSide_;
  cfg.bmax[2] = cfg.bmin[2] + tileSide_;
  const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmin[0] -= border;
  cfg.bmin[2] -= border;
  cfg.bmax[0] += border;
  cfg.bmax[2] += border;

  reaching_.clear();
  for (const NavCarveCylinder& c : cut)
    if (c.base.x + c.radius >= cfg.bmin[0] && c.base.x - c.radius <= cfg.bmax[0] &&
        c.base.z + c.radius >= cfg.bmin[2] && c.base.z - c.radius <= cfg.bmax[2])
      reaching_.push_back(c);

  // The old tile goes first: a tile left with no polygon is simply absent.
  if (dtTileRef old = nav.getTileRefAt(tx, tz, 0)) nav.removeTile(old, nullptr, nullptr);
  const std::string where = where_ + " (tile " + std::to_string(tx) + ", " + std::to_string(tz) + ")";
  RecastPolys polys;
  if (!RecastBox(geometry_, obstacles_, reaching_, settings_, cfg, where, polys)) return false;
  if (polys.pmesh->npolys == 0) return true;
  dtNavMeshCreateParams params{};
  FillCreateParams(polys, settings_, cfg, params);
  params.tileX = tx;
  params.tileY = tz;
  params.tileLayer = 0;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) {
    Log::Error(where + ": Detour data failed");
    return false;
  }
  // With DT_TILE_FREE_DATA the mesh owns data once addTile succeeds and frees it with the tile.
  // After a failure it is still ours, hence the dtFree below.
  if (dtStatusFailed(nav.addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
    dtFree(data);
    Log::Error(where + ": Detour tile failed");
    return false;
  }
  return true;
}

int NavTiledMesh::PolyCount(const dtNavMesh& nav) const {
  int n = 0;
  for (int t = 0; t < nav.getMaxTiles(); ++t) {
    const dtMeshTile* tile = nav.getTile(t);
    if (tile && tile->header) n += tile->header->polyCount;
  }
  return n;
}

} // namespace eng
