// Statics rest in the broadphase's static tree, and moving, switching off or adding one touches
// only that one.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/CoreTypes.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/PhysicsShape.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

class StaticsTest : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    RegisterCoreTypes();
    RegisterPhysicsTypes();
    EngineFixture::SetUp();
  }
  GameObject& Find(const std::string& name) { return *FindGameObject(name); }
  btDbvtBroadphase& Broadphase() {
    return *static_cast<btDbvtBroadphase*>(PhysicsWorld::Get().bullet().getBroadphase());
  }
  int Resting() { return Broadphase().m_sets[1].m_leaves; }
  int Moving() { return Broadphase().m_sets[0].m_leaves; }
};

// A ground, a row of `n` capsules "C0".. along x, and a ball dropped onto the middle one.
std::string Row(int n) {
  std::string s = R"({"objects": [{"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "components": [
    {"type": "BoxCollider", "size": [80, 1, 20]}]},
    {"name": "Ball", "layer": "Walker", "position": [0, 4, 0], "components": [
    {"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.5}]})";
  for (int i = 0; i < n; ++i)
    s += R"(, {"name": "C)" + std::to_string(i) + R"(", "layer": "WallCollider", "position": [)" +
         std::to_string(i - n / 2) + R"(, 0, 0], "components": [
      {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.25, "height": 2}]})";
  return s + "]}";
}

TEST_F(StaticsTest, StaticsRestUntilMovedAndStillBlock) {
  LoadScene("s", Row(30));
  Step(90);
  EXPECT_EQ(Resting(), 31); // ground and capsules
  EXPECT_EQ(Moving(), 1);   // the ball
  // The ball came to rest on top of the middle capsule (its top at y = 2).
  EXPECT_NEAR(Find("Ball").transform().position().y, 2.5f, 0.05f);

  // A moved static is updated once: it leaves the static tree, is found where it now stands, and
  // settles again.
  Find("C0").transform().SetPosition({-15, 0, 5});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({{-15, 1, 0}, {0, 0, 1}}, hit));
  EXPECT_NEAR(hit.point.z, 4.75f, 1e-3f);
  EXPECT_EQ(Moving(), 2);
  Step(10);
  EXPECT_EQ(Resting(), 31);
  EXPECT_EQ(Moving(), 1);

  Find("C1").GetComponent<CapsuleCollider>()->SetEnabled(false);
  EXPECT_EQ(Resting(), 30);
  Find("C1").GetComponent<CapsuleCollider>()->SetEnabled(true);
  Step(10);
  EXPECT_EQ(Resting(), 31);
}

TEST_F(StaticsTest, StaticMovesWithItsParentAndStopsBlockingOnceDestroyed) {
  LoadScene("s", R"({"objects": [{"name": "Parent", "children": [{"name": "Post", "position": [0, 1, 0],
    "components": [{"type": "BoxCollider"}, {"type": "SphereCollider", "center": [0, 0, 3]}]}]}]})");
  Step(5);
  RaycastHit hit;
  Find("Parent").transform().SetPosition({10, 0, 0});
  ASSERT_TRUE(Physics::Raycast({{10, 1, -5}, {0, 0, 1}}, hit, 20));
  EXPECT_NEAR(hit.point.z, -0.5f, 1e-3f);
  EXPECT_FALSE(Physics::Raycast({{0, 1, -5}, {0, 0, 1}}, hit, 20));
  // One of its two colliders goes: the other still follows.
  Object::DestroyImmediate(Find("Post").GetComponent<BoxCollider>());
  Find("Parent").transform().SetPosition({20, 0, 0});
  ASSERT_TRUE(Physics::Raycast({{20, 1, -5}, {0, 0, 1}}, hit, 20));
  EXPECT_NEAR(hit.point.z, 2.5f, 1e-3f);
  Object::DestroyImmediate(Find("Parent").transform().gameObjectRef());
  Step();
  EXPECT_FALSE(Physics::Raycast({{20, 1, -5}, {0, 0, 1}}, hit, 20));
}

// Deep enough to show a chain (depth = leaf count), shallow enough for a balanced tree.
int DepthBound(int leaves) { return 3 * static_cast<int>(std::ceil(std::log2(leaves + 1.0))); }

TEST_F(StaticsTest, CapsulesLaidInALineKeepTheTreesShallow) {
  // A scene's statics all settle in one step.
  LoadScene("s", Row(1000));
  Step(10);
  const BalancedDbvtBroadphase& bp = PhysicsWorld::Get().broadphase();
  ASSERT_EQ(bp.leafCount(1), 1001);
  EXPECT_LE(bp.depth(1), DepthBound(1001));

  // A stroke's capsules arrive a few at a time, some settling while others are still arriving.
  std::vector<Ref<GameObject>> laid;
  for (int i = 0; i < 2000; ++i) {
    Ref<GameObject> g = GameObject::Create("L" + std::to_string(i));
    g->transform().SetPosition({0.5f * static_cast<float>(i) - 500, 0, 3});
    g->SetActive(false); // shaped first, as the wall does
    auto c = g->AddComponent<CapsuleCollider>();
    c->center = {0, 1, 0};
    c->radius = 0.2f;
    c->height = 2;
    g->SetActive(true);
    laid.push_back(g);
    if (i % 3 == 0) Step();
    if (i == 999) {
      EXPECT_LE(bp.depth(0), DepthBound(bp.leafCount(0))) << "leaves " << bp.leafCount(0);
    }
  }
  Step(10);
  ASSERT_EQ(bp.leafCount(1), 3001);
  EXPECT_LE(bp.depth(1), DepthBound(3001));

  // Every other one goes; the others still block, in place.
  for (size_t i = 0; i < laid.size(); i += 2) Object::DestroyImmediate(laid[i]);
  Step();
  EXPECT_EQ(bp.leafCount(0) + bp.leafCount(1), 2002);
  for (int i : {0, 1, 998, 1999}) {
    RaycastHit hit;
    const float x = 0.5f * static_cast<float>(i) - 500;
    const bool kept = i % 2 == 1;
    EXPECT_EQ(Physics::Raycast({{x, 1, 0}, {0, 0, 1}}, hit, 5), kept) << i;
    if (kept) {
      ASSERT_TRUE(hit.collider);
      EXPECT_EQ(hit.collider->gameObject().name(), "L" + std::to_string(i));
    }
  }
}

} // namespace

namespace {

// Every collision object of the world that stands on its own, by the name of its object.
std::map<std::string, const btCollisionObject*> StandaloneObjects() {
  std::map<std::string, const btCollisionObject*> out;
  auto& all = PhysicsWorld::Get().bullet().getCollisionObjectArray();
  for (int i = 0; i < all.size(); ++i)
    if (!btRigidBody::upcast(all[i]))
      if (auto* s = static_cast<const PhysicsShape*>(all[i]->getUserPointer()); s && s->collider)
        out[s->collider->gameObject().name()] = all[i];
  return out;
}

uintptr_t At(const void* p) { return reinterpret_cast<uintptr_t>(p); }

const btCollisionShape* ShapeOf(GameObject& g) { return g.GetComponent<Collider>()->shapeState()->shape.get(); }

TEST_F(StaticsTest, CollidersOfOneSizeShareAShapeAndARescaledOneGetsItsOwn) {
  LoadScene("s", Row(6));
  Step();
  const btCollisionShape* capsule = ShapeOf(Find("C0"));
  ASSERT_NE(capsule, nullptr);
  for (int i = 1; i < 6; ++i) EXPECT_EQ(ShapeOf(Find("C" + std::to_string(i))), capsule) << i;
  EXPECT_NE(ShapeOf(Find("Ground")), capsule);
  EXPECT_NE(ShapeOf(Find("Ball")), capsule);

  Find("C2").transform().SetLocalScale(Vector3(2));
  Step();
  const btCollisionShape* wide = ShapeOf(Find("C2"));
  EXPECT_NE(wide, capsule);
  EXPECT_FLOAT_EQ(static_cast<const btCapsuleShape*>(wide)->getRadius(), 0.5f);
  EXPECT_EQ(ShapeOf(Find("C3")), capsule);
  EXPECT_FLOAT_EQ(static_cast<const btCapsuleShape*>(capsule)->getRadius(), 0.25f);

  // The others' shape outlives any one of them.
  Object::DestroyImmediate(Ref<GameObject>(&Find("C0")));
  Step();
  EXPECT_EQ(ShapeOf(Find("C1")), capsule);
  EXPECT_FLOAT_EQ(static_cast<const btCapsuleShape*>(ShapeOf(Find("C1")))->getHalfHeight(), 0.75f);
}

TEST_F(StaticsTest, StaticsCollisionObjectsLieSideBySideAndFreedPlacesAreReused) {
  // Bullet visits each of them every step: a scene's statics take consecutive places, block
  // after block.
  LoadScene("s", Row(600));
  Step();
  auto objects = StandaloneObjects();
  ASSERT_EQ(objects.size(), 601u);
  std::vector<uintptr_t> at;
  for (int i = 0; i < 600; ++i) at.push_back(reinterpret_cast<uintptr_t>(objects.at("C" + std::to_string(i))));
  int apart = 0; // steps between neighbours that are not the next place
  for (size_t i = 1; i < at.size(); ++i) apart += at[i] - at[i - 1] != sizeof(btCollisionObject);
  EXPECT_LE(apart, 3) << "600 objects span 3 blocks at most";
  // So do the physics world's entries.
  int entriesApart = 0;
  for (int i = 1; i < 600; ++i)
    entriesApart += At(Find("C" + std::to_string(i)).GetComponent<CapsuleCollider>()->shapeState()) -
                        At(Find("C" + std::to_string(i - 1)).GetComponent<CapsuleCollider>()->shapeState()) !=
                    sizeof(PhysicsShape);
  EXPECT_LE(entriesApart, 3);

  // A destroyed capsule's place goes to the next collider that stands on its own.
  const uintptr_t freed = at[300];
  Object::DestroyImmediate(Ref<GameObject>(&Find("C300")));
  Ref<GameObject> g = GameObject::Create("New");
  g->AddComponent<BoxCollider>();
  Step();
  EXPECT_EQ(reinterpret_cast<uintptr_t>(StandaloneObjects().at("New")), freed);
}

} // namespace
