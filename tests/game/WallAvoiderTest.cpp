// The walker that goes around walls: a dash in front of it does not stop it (while it stops the
// plain walker), a closed pen holds it, its body has its own colour, and the cut goes with the
// wall (a wall destroyed, or a flag still up from the previous stage, leaves the mesh as it was).
#include "game/WallAvoider.hpp"

#include <gtest/gtest.h>

#include "engine/mesh/MeshComponents.hpp"
#include "game/BreakableObject.hpp"
#include "game/MoveObject.hpp"
#include "tests/game/StagePlay.hpp"

using namespace eng;

namespace {

using stage_play::StageWalker;

constexpr const char* kAvoids = R"({"type": "WallAvoider"})";

class WallAvoiderTest : public stage_play::StagePlayFixture {
protected:
  bool VaseBroken() { return FindGameObject("Vase")->GetComponent<BreakableObject>()->IsBreak(); }
};

struct DashCase {
  const char* name;
  bool avoids;
  GameManager::State result;
};

class DashTest : public WallAvoiderTest, public testing::WithParamInterface<DashCase> {};

} // namespace

// A dash of 3 units across the walker's way, 2 units in front of it.
TEST_P(DashTest, ADashInFront) {
  const DashCase& c = GetParam();
  Open({StageWalker("W", {0, 0, -4}, 8, c.avoids ? kAvoids : "")});
  Draw({{-1.5f, 0, -2}, {-0.5f, 0, -2}, {0.5f, 0, -2}, {1.5f, 0, -2}});
  PlayFor(15);
  EXPECT_EQ(gm->StateType(), c.result);
  EXPECT_EQ(VaseBroken(), c.result == GameManager::State::Lose);
  EXPECT_EQ(log->errorLines(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(WallAvoider, DashTest,
                         testing::Values(DashCase{"StopsThePlainWalker", false, GameManager::State::Win},
                                         DashCase{"OnlyTurnsTheOneThatGoesAround", true, GameManager::State::Lose}),
                         [](const testing::TestParamInfo<DashCase>& i) { return std::string(i.param.name); });

TEST_F(WallAvoiderTest, AClosedPenHoldsIt) {
  Open({StageWalker("W", {0, 0, -4}, 8, kAvoids)});
  DrawLoop({0, 0, -4}, 2.5f);
  ASSERT_TRUE(FindGameObject("W")->GetComponent<WallAvoider>()->carved());
  PlayFor(20);
  EXPECT_FALSE(VaseBroken());
  const Vector3 p = Pos("W");
  EXPECT_LT(glm::length(Vector3(p.x, 0, p.z + 4)), 2.5f) << "still inside the pen";
  EXPECT_EQ(gm->StateType(), GameManager::State::Win) << "it comes to rest at the pen's edge";
}

TEST_F(WallAvoiderTest, ItsBodyHasItsOwnColour) {
  std::string walker = StageWalker("W", {0, 0, -4}, 8, kAvoids);
  walker.insert(walker.size() - 1, R"(, "children": [{"name": "Body", "components": [{"type": "MeshFilter", "Mesh": {"asset": "builtin:capsule"}},
    {"type": "MeshRenderer", "Material": {"asset": "materials/walker.mat.json"}}]}])");
  Open({walker});
  Step();
  const Color c = FindGameObject("Body")->GetComponent<MeshRenderer>()->drawMaterial()->color();
  EXPECT_EQ(c, FindGameObject("W")->GetComponent<WallAvoider>()->Tint);
  EXPECT_NE(c, Color(0.3f, 0.5f, 0.95f, 1)) << "the plain walkers' colour";
}

TEST_F(WallAvoiderTest, TheCutGoesWithTheWall) {
  Scene s = Open({StageWalker("W", {0, 0, -4}, 8, kAvoids)});
  Step();
  const std::vector<Vector3> before = NavMesh::CarvedTriangles(s);
  ASSERT_FALSE(before.empty()) << "the walker made its scene's carved mesh";
  Draw({{-1.5f, 0, -2}, {-0.5f, 0, -2}, {0.5f, 0, -2}, {1.5f, 0, -2}});
  EXPECT_NE(NavMesh::CarvedTriangles(s), before);
  EXPECT_GT(NavMesh::CarvedTileBuilds(s), 0);

  // The next copy of the stage arrives while the flag is still up with the old wall: its walker
  // cuts nothing.
  AddScene("stage2", testing_support::Stage({testing_support::Ground(16), StageWalker("Next", {3, 0, -4}, 8, kAvoids)}));
  Scene next = SceneManager::LoadScene("stage2", LoadSceneMode::Additive);
  Step(2);
  EXPECT_FALSE(FindGameObject("Next")->GetComponent<WallAvoider>()->carved());
  EXPECT_EQ(NavMesh::CarvedTileBuilds(next), 0);

  // The wall goes (the stage is cleared): the mesh is as it was.
  wm->ClearStage();
  Step(2);
  EXPECT_EQ(NavMesh::CarvedTriangles(s), before);
  EXPECT_EQ(log->errorLines(), std::vector<std::string>{});
}
