// The navigation mesh build from collected geometry, without a scene.
#include "engine/navigation/NavBuild.hpp"

#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include "engine/core/Log.hpp"

using namespace eng;

namespace {

// A flat floor at y = 0 around the origin, `half` units to each side, made of two triangles that
// share the diagonal from a to c.
NavGeometry Square(float half) {
  NavGeometry g;
  Vector3 a(-half, 0, -half), b(half, 0, -half), c(half, 0, half), d(-half, 0, half);
  g.Add(a, c, b); // wound downwards: Add turns it up
  g.Add(a, d, c);
  return g;
}

// An obstacle with a rectangular outline, given as x, y, z triples. Its height range of -1 to 1
// encloses the floor at y = 0, so it cuts that floor.
NavObstacleArea Box(float x0, float z0, float x1, float z1) {
  NavObstacleArea o;
  o.outline = {x0, 0, z0, x1, 0, z0, x1, 0, z1, x0, 0, z1};
  o.ymin = -1;
  o.ymax = 1;
  return o;
}

TEST(NavBuild, AFloorBecomesAMeshAndObstaclesCutIt) {
  LogCapture log;
  NavMeshBuildSettings s;
  BuiltNavMesh open;
  ASSERT_TRUE(BuildNavMesh(Square(5), {}, s, "floor", open)) << ::testing::PrintToString(log.errorLines());
  ASSERT_TRUE(open.nav);
  EXPECT_GT(open.polyCount, 0);
  EXPECT_NEAR(open.bmin[0], -5, 1e-4f) << "the mesh's grid spans the floor";
  EXPECT_NEAR(open.bmax[2], 5, 1e-4f);

  BuiltNavMesh cut;
  // The box runs to z = -6 and 6, past the floor's edges at 5, so no strip is left to join the two
  // sides.
  ASSERT_TRUE(BuildNavMesh(Square(5), {Box(-1, -6, 1, 6)}, s, "floor", cut));
  EXPECT_GT(cut.polyCount, open.polyCount) << "a wall across the floor leaves two halves";
  EXPECT_TRUE(log.errorLines().empty());
}

// Moves the z of each x, y, z triple, starting at index 2. The geometry is taken by value, so the
// caller's stays unchanged.
NavGeometry Shifted(NavGeometry g, float z) {
  for (size_t i = 2; i < g.verts.size(); i += 3) g.verts[i] += z;
  return g;
}

TEST(NavBuild, FailuresSayWhereAndWhy) {
  struct Case {
    NavGeometry geometry;
    std::vector<NavObstacleArea> obstacles;
    const char* error;
  } cases[] = {
      {Square(5),
       {Box(-6, -6, 6, 6)},
       "stage: no walkable surface is left (sources too small, steep or covered by obstacles)"},
      {Square(0.3f), {}, "stage: no walkable surface is left (sources too small, steep or covered by obstacles)"},
      {Square(600), {}, "stage: the walkable area is too large for cell size 0.200000"},
      // A ground at z 3.7e10 (found by fuzzing: Recast read past its grid).
      {Shifted(Square(6), 3.6666366661e10f),
       {},
       "stage: the walkable area lies too far from the origin for cell size 0.200000"},
      {Shifted(Square(5), 2e5f), {}, "stage: the walkable area lies too far from the origin for cell size 0.200000"},
  };
  // A new LogCapture for each case means the log must hold exactly one line. At z 3.7e10
  // neighbouring floats are 4096 apart, so both z edges of the 12-unit square round to the same
  // value.
  for (auto& c : cases) {
    LogCapture log;
    BuiltNavMesh out;
    EXPECT_FALSE(BuildNavMesh(c.geometry, c.obstacles, NavMeshBuildSettings{}, "stage", out));
    EXPECT_FALSE(out.nav);
    EXPECT_EQ(log.errorLines(), std::vector<std::string>{c.error});
  }
}

} // namespace
