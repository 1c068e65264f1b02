// The nearest-point search on built meshes, without a scene or an engine.
#include "engine/navigation/NavSampling.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Log.hpp"

using namespace eng;

namespace {

// A square floor of half-width 5 around (cx, 0, 0), ready for queries. The agent radius (0.5,
// three cells and a border) erodes it: its walkable edge lies at |x - cx| = 4.2.
NavQueryMesh Floor(float cx) {
  NavGeometry g;
  Vector3 a(cx - 5, 0, -5), b(cx + 5, 0, -5), c(cx + 5, 0, 5), d(cx - 5, 0, 5);
  g.Add(a, b, c);
  g.Add(a, c, d);
  BuiltNavMesh built;
  EXPECT_TRUE(BuildNavMesh(g, {}, NavMeshBuildSettings{}, "floor", built));
  NavQueryMesh m;
  EXPECT_TRUE(m.Init(std::move(built)));
  return m;
}

TEST(NavSampling, FindsTheNearestPointAtAnyDistanceOrSaysWhyNot) {
  LogCapture log;
  NavQueryMesh left = Floor(0), right = Floor(20);
  std::vector<NavQueryMesh*> both{&left, &right};
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    Vector3 p;
    float maxDistance;
    int mask;
    bool hit;
    float x, distance; // expected for a hit; for a miss, the distance left in the result
  } cases[] = {
      {"above the middle", {0, 1, 0}, 2, nav::kAllAreas, true, 0, 1},
      {"nearer the second floor", {13, 0, 0}, kMaxFloat, nav::kAllAreas, true, 15.8f, 2.8f},
      {"between them, nearer the first", {9, 0, 0}, kMaxFloat, nav::kAllAreas, true, 4.2f, 4.8f},
      {"far away, any distance", {-1e6f, 0, 0}, kMaxFloat, nav::kAllAreas, true, -4.2f, 1e6f - 4.2f},
      {"beyond where Detour overflows", {-1e30f, 0, 0}, kMaxFloat, nav::kAllAreas, true, -4.2f, 1e30f},
      {"out of reach", {-100, 0, 0}, 10, nav::kAllAreas, false, 0, kMaxFloat},
      {"no area in the mask", {0, 0, 0}, 2, 0, false, 0, kMaxFloat},
      {"negative distance", {0, 0, 0}, -1, nav::kAllAreas, false, 0, 0},
      {"a point that is not finite", {inf, 0, 0}, kMaxFloat, nav::kAllAreas, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NavMeshHit hit;
    dtPolyRef ref = 0;
    EXPECT_EQ(SampleNearest(both, c.p, c.maxDistance, c.mask, hit, &ref), c.hit);
    EXPECT_EQ(hit.hit, c.hit);
    if (c.hit) {
      EXPECT_NE(ref, 0u);
      EXPECT_NEAR(hit.position.x, c.x, 0.05f);
      EXPECT_NEAR(hit.position.y, 0, 0.2f);
      EXPECT_NEAR(hit.distance, c.distance, std::max(0.15f, c.distance * 1e-6f));
      EXPECT_EQ(hit.mask, 1 << nav::kWalkableArea);
    } else {
      EXPECT_EQ(hit.distance, c.distance);
      EXPECT_EQ(hit.position, Vector3(0));
    }
  }
  EXPECT_TRUE(log.errorLines().empty());
}

TEST(NavSampling, NoMeshesFindNothing) {
  NavMeshHit hit;
  EXPECT_FALSE(SampleNearest({}, Vector3(0), kMaxFloat, nav::kAllAreas, hit));
  EXPECT_EQ(hit.distance, kMaxFloat);
}

} // namespace
