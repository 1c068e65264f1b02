// The wall's bound on capsules: a point that would make the wall need more than
// WallMesh::kMaxColliders is refused with one error, and the rest of that stroke is dropped.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Log.hpp"
#include "game/wall/WallManager.hpp"
#include "tests/game/wall/WallTestSupport.hpp"

using namespace eng;

namespace {

const char* kStage = R"({"objects": [
  {"name": "Sprine", "components": [{"type": "Spline", "Nodes": [
     {"position": [0, 0, 20], "direction": [1, 0, 20]}, {"position": [5, 0, 20], "direction": [6, 0, 20]}]}]},
  {"name": "WallManager", "components": [{"type": "WallManager", "Sprine": {"ref": "Sprine"},
     "WallTemplate": {"template": "Wall"}, "MinInterval": 1}]}
]})";
// The wall's ColliderRadius 2: a wall of L units needs 1 + floor(L / 2) capsules.
class WallLimitTest : public wall_test::WallStageFixture {
protected:
  void SetUp() override {
    WallStageFixture::SetUp();
    OpenStage(kStage);
  }
  size_t Capsules() { return manager->WallMesh.isAlive() ? manager->WallMesh->Colliders.size() : 0; }
  int Refusals() {
    int n = 0;
    for (const std::string& line : log->errorLines())
      n += line.find("where at most 4096 are laid") != std::string::npos;
    return n;
  }
};

constexpr float kLongest = 2.0f * (WallMesh::kMaxColliders - 1); // 8190: exactly kMaxColliders capsules

} // namespace

TEST_F(WallLimitTest, TheLongestWallIsLaidAndOneUnitMoreIsRefusedOnce) {
  manager->AddPath({0, 0, 0});
  manager->AddPath({kLongest - 10, 0, 0});
  manager->AddPath({kLongest, 0, 0});
  EXPECT_EQ(Capsules(), static_cast<size_t>(WallMesh::kMaxColliders));
  EXPECT_EQ(Refusals(), 0);

  manager->AddPath({kLongest + 2, 0, 0}); // one capsule too many
  manager->AddPath({kLongest + 4, 0, 0}); // the rest of the stroke: dropped without a word
  EXPECT_EQ(manager->PointerPathes.size(), 3u);
  EXPECT_EQ(Capsules(), static_cast<size_t>(WallMesh::kMaxColliders));
  ASSERT_EQ(Refusals(), 1);
  EXPECT_EQ(log->errorLines().size(), 1u);
  EXPECT_NE(log->errorLines()[0].find("4097 capsules"), std::string::npos) << log->errorLines()[0];
  Step(); // the bender bends the longest wall
  EXPECT_GT(manager->WallMesh->MeshBender->Result()->vertexCount(), 0);
}

TEST_F(WallLimitTest, PointsWithNoFiniteLengthAreRefusedAndTheNextStrokeDraws) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    Vector3 second;
  } cases[] = {{"NaN", {nan, 0, 0}}, {"infinite", {inf, 0, -inf}}, {"far apart", {1e30f, 0, 1e30f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log->Clear();
    manager->ResetPath();
    manager->AddPath({0, 0, 0});
    manager->AddPath(c.second);
    manager->AddPath({3, 0, 0}); // a sane point after the refusal belongs to the refused stroke
    EXPECT_EQ(manager->PointerPathes.size(), 1u);
    EXPECT_TRUE(manager->WallMesh.isNull());
    EXPECT_EQ(Refusals(), 1);
  }
  // A new stroke starts afresh.
  manager->ResetPath();
  manager->AddPath({0, 0, 0});
  manager->AddPath({4, 0, 0});
  EXPECT_EQ(Capsules(), 3u);
}
