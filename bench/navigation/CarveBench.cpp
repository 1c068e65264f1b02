// The cost at the lift of cutting a wall out of a stage's carved navigation mesh: the tiles the
// wall's capsules touch built again with the capsules cut out (ours), against what a careful
// engineer writes for the same result without tiles: the whole one-piece mesh built again from
// the same geometry with the same capsules cut out (the same Recast pipeline and settings, then
// Detour's data and mesh).
//
// The board is the generated stages' (12 x 22); the walls are a dash (3 units), the longest wall
// a stage's budget allows (68.3 units, a serpentine over the board) and the stroke's own limit
// (4096 capsules of radius 0.5: 2048 units, packed over the board). Capsules lie every 0.5 units,
// cut 0.6 wide (radius plus the walker kind's margin), 3 high. Tiles of 16, 32 and 64 cells (the
// engine's). Both sides run in turn, one each per iteration, on the same input; ours is put back
// without the wall after each timed build (not timed). main prints the medians and their ratio.
#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/navigation/NavBuild.hpp"
#include "engine/navigation/NavTiles.hpp"

using namespace eng;

namespace {

constexpr float kBoardX0 = -6, kBoardX1 = 6, kBoardZ0 = -10, kBoardZ1 = 12;

NavGeometry Board() {
  NavGeometry g;
  g.Add({kBoardX0, 0, kBoardZ0}, {kBoardX1, 0, kBoardZ0}, {kBoardX1, 0, kBoardZ1});
  g.Add({kBoardX0, 0, kBoardZ0}, {kBoardX1, 0, kBoardZ1}, {kBoardX0, 0, kBoardZ1});
  return g;
}

// A serpentine of `length` units over x -5..5, z -9..11: rows along x joined at their ends, the
// row spacing chosen so that the whole length fits. Capsules every 0.5 along it.
std::vector<NavCarveCylinder> Wall(float length) {
  std::vector<NavCarveCylinder> out;
  const float row = 10, depth = 20;
  int rows = 1;
  while (static_cast<float>(rows) * row + depth < length) ++rows;
  const float gap = rows > 1 ? std::min(depth / static_cast<float>(rows - 1), (length - row) / static_cast<float>(rows - 1)) : 0;
  std::vector<Vector3> pts;
  for (int r = 0; r < rows; ++r) {
    const float z = -9 + gap * static_cast<float>(r);
    const bool right = r % 2 == 0;
    pts.push_back({right ? -5.0f : 5.0f, 0, z});
    pts.push_back({right ? 5.0f : -5.0f, 0, z});
  }
  float left = length;
  for (size_t i = 0; i + 1 < pts.size() && left > 0; ++i) {
    const Vector3 a = pts[i], b = pts[i + 1];
    const float seg = std::min(glm::length(b - a), left);
    const Vector3 dir = glm::normalize(b - a);
    for (float d = 0; d < seg; d += 0.5f) out.push_back({a + dir * d, 0.6f, 3});
    left -= seg;
  }
  if (out.size() > 4096) out.resize(4096); // the wall's own limit of capsules
  if (length < 4) { // a dash across the middle
    out.clear();
    for (float x = -length / 2; x <= length / 2 + 1e-4f; x += 0.5f) out.push_back({{x, 0, 0}, 0.6f, 3});
  }
  return out;
}

// The baseline: the whole one-piece mesh again, the capsules cut out.
bool WholeBuild(const NavGeometry& geo, const std::vector<NavCarveCylinder>& wall, const NavMeshBuildSettings& bs,
                dtNavMesh*& nav) {
  rcConfig cfg = NavConfig(bs);
  if (!NavBounds(geo, bs, "bench", cfg)) return false;
  RecastPolys polys;
  if (!RecastBox(geo, {}, wall, bs, cfg, "bench", polys) || polys.pmesh->npolys == 0) return false;
  dtNavMeshCreateParams params{};
  FillCreateParams(polys, bs, cfg, params);
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) return false;
  nav = dtAllocNavMesh();
  if (dtStatusFailed(nav->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    return false;
  }
  return true;
}

std::map<std::string, std::vector<double>> g_times;
std::map<std::string, int> g_tiles;

const char* WallName(int length) { return length < 4 ? "dash 3" : length < 100 ? "budget 68.3" : "limit 2048"; }

void BM_Lift(benchmark::State& state) {
  const float length = state.range(0) == 0 ? 3.0f : state.range(0) == 1 ? 68.3f : 2048.0f;
  const int tileCells = static_cast<int>(state.range(1));
  const NavGeometry geo = Board();
  const NavMeshBuildSettings bs;
  const std::vector<NavCarveCylinder> wall = Wall(length);
  NavTiledMesh tiles;
  BuiltNavMesh built;
  if (!tiles.Build(geo, {}, bs, "bench", built, tileCells)) {
    state.SkipWithError("tiled build failed");
    return;
  }
  std::vector<double> ours, base;
  int rebuilt = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    dtNavMesh* whole = nullptr;
    const bool ok = WholeBuild(geo, wall, bs, whole);
    auto t1 = std::chrono::steady_clock::now();
    rebuilt = tiles.Rebuild(*built.nav, wall, wall);
    auto t2 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ok);
    dtFreeNavMesh(whole);
    tiles.Rebuild(*built.nav, wall, {}); // back without the wall, untimed
    base.push_back(std::chrono::duration<double>(t1 - t0).count());
    ours.push_back(std::chrono::duration<double>(t2 - t1).count());
  }
  const std::string key = std::string(WallName(static_cast<int>(length))) + "/" + std::to_string(tileCells);
  g_times["base/" + key] = base;
  g_times["ours/" + key] = ours;
  g_tiles[key] = rebuilt;
  state.counters["capsules"] = static_cast<double>(wall.size());
  state.counters["tiles"] = rebuilt;
}

// The carved mesh's first build, once per stage load (not at the lift).
void BM_FirstBuild(benchmark::State& state) {
  const NavGeometry geo = Board();
  const NavMeshBuildSettings bs;
  for (auto _ : state) {
    NavTiledMesh tiles;
    BuiltNavMesh built;
    benchmark::DoNotOptimize(tiles.Build(geo, {}, bs, "bench", built, static_cast<int>(state.range(0))));
  }
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
  Log::SetConsole(false);
  for (int wall : {0, 1, 2})
    for (int cells : {16, 32, 64})
      benchmark::RegisterBenchmark("BM_Lift", BM_Lift)->Args({wall, cells})->Iterations(40)->Unit(benchmark::kMillisecond);
  for (int cells : {16, 32, 64})
    benchmark::RegisterBenchmark("BM_FirstBuild", BM_FirstBuild)->Arg(cells)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (auto& [key, ours] : g_times) {
    if (key.rfind("ours/", 0) != 0) continue;
    const std::string k = key.substr(5);
    const double o = Median(ours), b = Median(g_times["base/" + k]);
    std::printf("%-18s tiles rebuilt %3d: ours %7.3f ms, whole mesh %7.3f ms (ratio %.2f)\n", k.c_str(), g_tiles[k],
                o * 1e3, b * 1e3, b > 0 ? o / b : 0.0);
  }
  return 0;
}
