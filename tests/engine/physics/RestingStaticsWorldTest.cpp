// The world that leaves resting statics out of its per-step walks moves everything exactly as
// Bullet's own world does, through additions and removals that reorder Bullet's object array.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/physics/RestingStaticsWorld.hpp"

using namespace eng;

namespace {

// One Bullet world of either kind and the objects in it.
template <typename World>
struct Rig {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  World world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
  btSphereShape ball{0.4f};
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::vector<std::unique_ptr<btRigidBody>> bodies;

  Rig() {
    world.setForceUpdateAllAabbs(false);
    world.setGravity(btVector3(0, -9.81f, 0));
  }
  ~Rig() {
    for (auto& b : bodies)
      if (b->getBroadphaseHandle()) world.removeRigidBody(b.get());
    for (auto& s : statics)
      if (s->getBroadphaseHandle()) world.removeCollisionObject(s.get());
  }
  void Static(float x, float y) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(&box);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(x, y, 0)));
    o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    o->setActivationState(ISLAND_SLEEPING);
    world.addCollisionObject(o.get(), 1, -1);
    statics.push_back(std::move(o));
  }
  void Body(float x, float y, bool kinematic) {
    btVector3 inertia(0, 0, 0);
    ball.calculateLocalInertia(1, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(kinematic ? 0.0f : 1.0f, nullptr, &ball, kinematic ? btVector3(0, 0, 0) : inertia);
    info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(x, y, 0));
    auto b = std::make_unique<btRigidBody>(info);
    if (kinematic) {
      b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      b->setActivationState(DISABLE_DEACTIVATION);
    }
    world.addRigidBody(b.get(), 1, -1);
    bodies.push_back(std::move(b));
  }
  void Step(int n) {
    for (int i = 0; i < n; ++i) {
      // The kinematic bodies sweep along x.
      for (auto& b : bodies)
        if (b->isKinematicObject() && b->getBroadphaseHandle()) {
          btTransform t = b->getWorldTransform();
          t.setOrigin(t.getOrigin() + btVector3(0.05f, 0, 0));
          b->setWorldTransform(t);
        }
      world.stepSimulation(1.0f / 60, 1, 1.0f / 60);
    }
  }
  std::vector<float> Poses() const {
    std::vector<float> out;
    for (auto& b : bodies) {
      const btTransform& t = b->getWorldTransform();
      for (int k = 0; k < 3; ++k) out.push_back(t.getOrigin()[k]);
      out.push_back(t.getRotation().x());
      out.push_back(t.getRotation().w());
      out.push_back(static_cast<float>(b->getActivationState()));
    }
    return out;
  }
};

// The same story told to both kinds of world.
template <typename World>
std::vector<float> Play() {
  Rig<World> r;
  for (int i = 0; i < 12; ++i) r.Static(static_cast<float>(i) - 6, 0); // a floor of boxes
  for (int i = 0; i < 6; ++i) r.Body(static_cast<float>(i) * 1.5f - 4, 2.0f + 0.3f * static_cast<float>(i), false);
  r.Static(-8, 3); // statics among the bodies in the array
  r.Body(-6, 1, true);
  r.Static(8, 3);
  r.Body(0, 6, false);
  r.Step(40);
  // Removals fill their gaps with the array's last object: a body jumps ahead of others.
  r.world.removeCollisionObject(r.statics[0].get());
  r.world.removeCollisionObject(r.statics[12].get());
  r.world.removeRigidBody(r.bodies[2].get());
  r.Step(40);
  for (int i = 0; i < 4; ++i) r.Static(static_cast<float>(i) * 2 - 3, -1);
  r.Body(1, 4, false);
  r.world.removeCollisionObject(r.statics[5].get());
  r.Step(120);
  return r.Poses();
}

TEST(RestingStaticsWorld, MovesEverythingExactlyAsBulletsOwnWorld) {
  const std::vector<float> bullet = Play<btDiscreteDynamicsWorld>();
  const std::vector<float> ours = Play<RestingStaticsWorld>();
  ASSERT_EQ(ours.size(), bullet.size());
  for (size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i], bullet[i]) << "value " << i; // bit for bit
}

TEST(RestingStaticsWorld, WalksOnlyWhatAStepCanChangeInArrayOrder) {
  Rig<RestingStaticsWorld> r;
  r.Static(0, 0);
  r.Body(0, 2, false);
  r.Static(1, 0);
  r.Body(1, 2, true);
  ASSERT_EQ(r.world.moving().size(), 2u);
  EXPECT_EQ(r.world.moving()[0], r.bodies[0].get());
  EXPECT_EQ(r.world.moving()[1], r.bodies[1].get());
  // Removing the first static moves the kinematic body (the array's last) into its place.
  r.world.removeCollisionObject(r.statics[0].get());
  ASSERT_EQ(r.world.moving().size(), 2u);
  EXPECT_EQ(r.world.moving()[0], r.bodies[1].get());
  EXPECT_EQ(r.world.moving()[1], r.bodies[0].get());
  // A static that stops resting is walked again.
  r.statics[1]->forceActivationState(ACTIVE_TAG);
  r.world.Restated(r.statics[1].get());
  EXPECT_EQ(r.world.moving().size(), 3u);
}

} // namespace
