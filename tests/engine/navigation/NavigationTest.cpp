/*
 * Runs navigation through whole scenes: the mesh is built from a scene's sources and obstacles,
 * sampled directly, and walked by agents as the fixture steps the engine. Most tests share one
 * stage, a ground with a block in the middle and an agent on its near side. Results of movement,
 * destruction and scene loading are read only after steps, because that is when they take effect.
 */
#include "engine/navigation/Navigation.hpp"

#include <gtest/gtest.h>

#include "engine/EngineTypes.hpp"
#include "engine/core/CoreTypes.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/physics/Physics.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

class Navigation : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    RegisterEngineTypes();
    EngineFixture::SetUp();
  }
};

// The collider's center is at y -0.5 and it is 1 high, so the walkable top lies at y = 0 and
// reaches 10 units each way. The block covers x from -4 to 4 and z from -0.5 to 0.5, straight
// between the agent and a goal at z = 6.
constexpr const char* kStage = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}, {"type": "NavMeshSource"}]},
  {"name": "Block", "position": [0, 1, 0], "components": [{"type": "NavMeshObstacle", "size": [8, 2, 1]}]},
  {"name": "Agent", "position": [0, 0, -6], "components": [{"type": "NavMeshAgent", "speed": 4}]}]})";

TEST_F(Navigation, SamplingFindsTheNearestMeshPointAtAnyDistance) {
  LoadScene("stage1", kStage);
  NavMeshHit hit;
  // The mesh ends about the agent radius inside the ground's 10-unit edge.
  struct Row {
    // `x` is where the hit should lie and is not looked at when `found` is false. From x = 100 the
    // mesh edge at 9.5 is 90.5 away, so a reach of 50 misses. A distance of 0 finds nothing even
    // over the ground.
    Vector3 from;
    float distance;
    bool found;
    float x;
  } rows[] = {{{0, 0, -5}, 1, true, 0},
              {{100, 0, -5}, kMaxFloat, true, 9.5f},
              {{1e30f, 0, -5}, kMaxFloat, true, 9.5f},
              {{100, 0, -5}, 50, false, 0},
              {{0, 0, -5}, 0, false, 0}};
  for (auto& r : rows) {
    bool ok = NavMesh::SamplePosition(r.from, hit, r.distance, 1);
    EXPECT_EQ(ok, r.found) << r.from.x << " within " << r.distance;
    if (ok && r.found) {
      EXPECT_NEAR(hit.position.x, r.x, 0.4f) << r.from.x; // cells of 0.2 and contour simplification
    }
  }
  // The obstacle is cut out, widened by the agent radius.
  ASSERT_TRUE(NavMesh::SamplePosition({0, 0, 0}, hit, kMaxFloat, 1));
  // The block's half depth of 0.5 plus the agent radius of 0.5 puts the edge near z = 1; 0.9
  // leaves room for the cell size.
  EXPECT_GE(std::fabs(hit.position.z), 0.9f);
  EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, kMaxFloat, 2)); // no polygon in area 1
}

TEST_F(Navigation, AgentWithoutABodyWalksAroundTheObstacleAndTurnsToItsWay) {
  LoadScene("stage1", kStage);
  auto agent = FindGameObject("Agent")->GetComponent<NavMeshAgent>();
  EXPECT_TRUE(agent->SetDestination({0, 0, 6}));
  bool through = false;
  for (int i = 0; i < 600; ++i) {
    Step();
    Vector3 p = agent->transform().position();
    // Gathered over every step, since the final position alone would not show a walk through the
    // block's footprint.
    through |= std::fabs(p.x) < 4.0f && std::fabs(p.z) < 0.5f;
    if (i == 10) {
      EXPECT_GT(glm::length(agent->velocity()), 0.5f);
    }
  }
  Vector3 p = agent->transform().position();
  EXPECT_NEAR(p.x, 0, 0.2f);
  EXPECT_NEAR(p.z, 6, 0.2f);
  EXPECT_FALSE(through);
  agent->SetStopped(true);
  Step();
  EXPECT_EQ(agent->velocity(), Vector3(0));
}

// The crowd hands a removed agent's index to the next agent added. The old handle reads as
// destroyed, and the newcomer inherits nothing of the old agent: not its walk, not its goal.
TEST_F(Navigation, AStaleAgentHandleAfterItsAgentIsRemovedAndAnotherAdded) {
  LoadScene("stage1", kStage);
  Ref<NavMeshAgent> old = FindGameObject("Agent")->GetComponent<NavMeshAgent>();
  ASSERT_TRUE(old->SetDestination({0, 0, 6}));
  // The old agent has to be moving toward its goal when it is removed, or there would be nothing
  // for the newcomer to inherit.
  Step(20);
  ASSERT_GT(glm::length(old->velocity()), 0.5f);
  // Destroys the component alone, not the game object that carries it.
  Object::Destroy(old);
  Step();

  auto go = GameObject::Create("Newcomer");
  // Placed before the agent is added, so the agent starts out at this spot.
  go->transform().SetPosition({6, 0, -6});
  Ref<NavMeshAgent> fresh = go->AddComponent<NavMeshAgent>();
  Step(20);
  EXPECT_FALSE(old.isAlive());
  // A handle to something destroyed is not the same as one never set: it is neither alive nor
  // null, and using it throws.
  EXPECT_FALSE(old.isNull());
  EXPECT_THROW(old->SetDestination({0, 0, 0}), MissingReferenceError);
  EXPECT_FALSE(old == fresh);
  EXPECT_TRUE(fresh->isOnNavMesh());
  EXPECT_FALSE(fresh->hasPath());
  EXPECT_EQ(fresh->velocity(), Vector3(0)) << "the newcomer took over the old agent's walk";
  EXPECT_NEAR(go->transform().position().x, 6, 1e-4f);
  EXPECT_NEAR(go->transform().position().z, -6, 1e-4f);

  // The newcomer must also work normally afterwards: a goal of its own, 4 units ahead, is reached.
  ASSERT_TRUE(fresh->SetDestination({6, 0, -2}));
  Step(120);
  EXPECT_NEAR(go->transform().position().x, 6, 0.2f);
  EXPECT_NEAR(go->transform().position().z, -2, 0.2f);
}

TEST_F(Navigation, ASceneWithoutSourcesHasNoMeshAndUnloadingDropsIt) {
  LoadScene("empty", R"({"objects": [{"name": "A", "components": [{"type": "NavMeshAgent"}]}]})");
  NavMeshHit hit;
  EXPECT_FALSE(NavMesh::exists());
  // A mask of -1 has all area bits set, so the miss comes from there being no mesh and not from
  // the mask.
  EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, kMaxFloat, -1));
  Step(3);
  EXPECT_EQ(FindGameObject("A")->GetComponent<NavMeshAgent>()->velocity(), Vector3(0));
  AddScene("stage1", kStage);
  SceneManager::LoadSceneAsync("stage1");
  // Loading is asynchronous; the scene and its mesh are looked up only after these steps.
  Step(2);
  Scene stage = SceneManager::GetSceneByName("stage1");
  EXPECT_TRUE(NavMesh::SceneHasMesh(stage));
  SceneManager::UnloadSceneAsync(stage);
  Step(2);
  EXPECT_FALSE(NavMesh::exists());
}

} // namespace
