// Carving: cylinders cut out of a scene's carved mesh at run time, seen only by the agents that
// plan around carvings; only the tiles they touch are built again, and the mesh comes back as it
// was when their owner goes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/EngineTypes.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/navigation/Navigation.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

constexpr float kPi = 3.14159265f;

class Carving : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    RegisterEngineTypes();
    EngineFixture::SetUp();
  }
  // A 24 x 24 ground and two agents side by side at z -6, one of each kind.
  Scene Open() {
    return LoadScene("stage1", R"({"objects": [
      {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [24, 1, 24]}, {"type": "NavMeshSource"}]},
      {"name": "Around", "position": [-1, 0, -6], "components": [{"type": "NavMeshAgent", "speed": 5, "acceleration": 40, "plansAroundCarvings": true}]},
      {"name": "Plain", "position": [1, 0, -6], "components": [{"type": "NavMeshAgent", "speed": 5, "acceleration": 40}]}]})");
  }
  Ref<GameObject> Owner() { return MakeRef(FindGameObject("Ground")); }
  Ref<NavMeshAgent> Agent(const char* name) { return FindGameObject(name)->GetComponent<NavMeshAgent>(); }
  // Cylinders of radius 0.5 every 0.5 units from `a` to `b` (a wall's capsules).
  static std::vector<NavCarveCylinder> Line(Vector3 a, Vector3 b) {
    std::vector<NavCarveCylinder> out;
    const int n = static_cast<int>(glm::length(b - a) / 0.5f);
    for (int i = 0; i <= n; ++i) out.push_back({a + (b - a) * (static_cast<float>(i) / static_cast<float>(n)), 0.5f, 3});
    return out;
  }
  static std::vector<NavCarveCylinder> Ring(Vector3 c, float r) {
    std::vector<NavCarveCylinder> out;
    const int n = static_cast<int>(2 * kPi * r / 0.5f);
    for (int i = 0; i < n; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
      out.push_back({c + Vector3(r * std::cos(a), 0, r * std::sin(a)), 0.5f, 3});
    }
    return out;
  }
  // Walks both agents to (x, 0, 6) for `frames`; whether each crossed z = 0 within |x| < 3.
  void Walk(int frames, bool& aroundThrough, bool& plainThrough) {
    aroundThrough = plainThrough = false;
    for (int i = 0; i < frames; ++i) {
      Agent("Around")->SetDestination({-1, 0, 6});
      Agent("Plain")->SetDestination({1, 0, 6});
      Step();
      for (auto [name, through] : {std::pair{"Around", &aroundThrough}, std::pair{"Plain", &plainThrough}}) {
        Vector3 p = FindGameObject(name)->transform().position();
        *through |= std::fabs(p.x) < 3 && std::fabs(p.z) < 0.3f;
      }
    }
  }
};

} // namespace

TEST_F(Carving, OnlyTheAgentThatPlansAroundCarvingsGoesAroundTheCut) {
  Scene s = Open();
  Step();
  const std::vector<Vector3> plainBefore = NavMesh::Triangles(s);
  ASSERT_TRUE(NavMesh::Carve(s, Owner(), Line({-3, 0, 0}, {3, 0, 0})));
  bool around = false, plain = false;
  Walk(600, around, plain);
  EXPECT_FALSE(around) << "the carving is a hole in its mesh";
  EXPECT_TRUE(plain) << "the scene's own mesh has no carving";
  EXPECT_NEAR(FindGameObject("Around")->transform().position().z, 6, 0.3f) << "it arrives around the cut";
  EXPECT_NEAR(FindGameObject("Around")->transform().position().x, -1, 0.3f);
  EXPECT_EQ(NavMesh::Triangles(s), plainBefore);
  EXPECT_EQ(log->errorLines(), std::vector<std::string>{});
}

TEST_F(Carving, AClosedRingHoldsTheAgentInside) {
  Scene s = Open();
  Step();
  ASSERT_TRUE(NavMesh::Carve(s, Owner(), Ring({-1, 0, -6}, 3)));
  bool around = false, plain = false;
  Walk(600, around, plain);
  Vector3 p = FindGameObject("Around")->transform().position();
  EXPECT_LT(glm::length(Vector3(p.x + 1, 0, p.z + 6)), 3.0f - 0.9f) << "it stops at the ring's inner edge";
  EXPECT_GT(p.z, -6 + 1.0f) << "as near its goal as the ring lets it";
}

TEST_F(Carving, OnlyTouchedTilesAreBuiltAndTheMeshComesBackWhenTheOwnerGoes) {
  Scene s = Open();
  Step(); // the carving agent made the carved mesh
  const std::vector<Vector3> before = NavMesh::CarvedTriangles(s);
  ASSERT_FALSE(before.empty());

  // A short cut touches a few tiles of the 24 x 24 area (2 x 2 tiles of 12.8 units).
  ASSERT_TRUE(NavMesh::Carve(s, Owner(), Line({-1, 0, 3}, {1, 0, 3})));
  EXPECT_GE(NavMesh::CarvedTileBuilds(s), 1);
  EXPECT_LE(NavMesh::CarvedTileBuilds(s), 4);
  EXPECT_NE(NavMesh::CarvedTriangles(s), before);
  const int builds = NavMesh::CarvedTileBuilds(s);
  EXPECT_TRUE(NavMesh::Carve(s, Owner(), Line({-1, 0, 3}, {1, 0, 3})));
  EXPECT_EQ(NavMesh::CarvedTileBuilds(s), builds) << "the same cut again costs nothing";

  // Taken out by hand, or by destroying its owner: the mesh is as it was.
  EXPECT_TRUE(NavMesh::Uncarve(s, *Owner()));
  EXPECT_EQ(NavMesh::CarvedTriangles(s), before);
  Ref<GameObject> wall = GameObject::Create("Wall");
  ASSERT_TRUE(NavMesh::Carve(s, wall, Ring({4, 0, 4}, 2)));
  EXPECT_NE(NavMesh::CarvedTriangles(s), before);
  Object::Destroy(wall);
  Step(2);
  EXPECT_EQ(NavMesh::CarvedTriangles(s), before);

  // An owner already gone carves nothing.
  EXPECT_FALSE(NavMesh::Carve(s, wall, Line({-1, 0, 3}, {1, 0, 3})));
  EXPECT_EQ(NavMesh::CarvedTriangles(s), before);
  EXPECT_FALSE(NavMesh::Uncarve(s, *Owner()));
  EXPECT_EQ(log->errorLines(), std::vector<std::string>{});
}

TEST_F(Carving, ASceneWithoutACarvingAgentBuildsNoCarvedMeshUntilACarvingAsks) {
  Scene s = LoadScene("stage1", R"({"objects": [
      {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [24, 1, 24]}, {"type": "NavMeshSource"}]},
      {"name": "Plain", "position": [1, 0, -6], "components": [{"type": "NavMeshAgent"}]}]})");
  Step(3);
  EXPECT_TRUE(NavMesh::CarvedTriangles(s).empty());
  EXPECT_TRUE(NavMesh::Carve(s, MakeRef(FindGameObject("Ground")), Ring({0, 0, 0}, 2)));
  EXPECT_FALSE(NavMesh::CarvedTriangles(s).empty());
}
