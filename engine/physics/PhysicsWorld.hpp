#pragma once
// The Bullet world behind the physics components. Components talk to it; game code uses
// Physics.hpp only. The world owns the Bullet objects and the units that do the work: the
// entries (BodyRegistry), shapes and bodies (ShapeBuilder), poses (TransformSync), contacts
// (ContactTracker, ContactDelivery) and ray casts (Raycasts).
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/EngineSystem.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/BodyRegistry.hpp"
#include "engine/physics/Broadphase.hpp"
#include "engine/physics/CollisionObjectPool.hpp"
#include "engine/physics/ContactDelivery.hpp"
#include "engine/physics/ContactTracker.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/PhysicsShape.hpp"
#include "engine/physics/RestingStaticsWorld.hpp"
#include "engine/physics/ShapeBuilder.hpp"
#include "engine/physics/TransformSync.hpp"

namespace eng {

class PhysicsWorld final : public EngineSystem, private TransformSync::Rebuilder {
public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  static PhysicsWorld* Find(); // the running engine's world, if it has one
  static PhysicsWorld& Get();  // the running engine's

  void FixedStep(float dt) override;
  void TransformMoved(Transform& t) { sync_->TransformMoved(t); }
  void SceneUnloading(Scene) override {}

  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb);
  void RebuildCollider(Collider& c); // a shape setting changed
  void BodySettingsChanged(Rigidbody& rb);

  // Pushes moved transforms into Bullet and refreshes the broadphase.
  void SyncTransforms();
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, bool hitTriggers);
  std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, int layerMask, bool hitTriggers);
  Vector3 gravity() const { return gravity_; }
  void SetGravity(Vector3 g);
  btDiscreteDynamicsWorld& bullet() { return *world_; }
  int64_t stepCount() const { return steps_; }
  const BalancedDbvtBroadphase& broadphase() const { return *balanced_; }

private:
  void ApplySettings();
  void Insert(PhysicsShape& s);
  void Extract(PhysicsShape& s);
  void RebuildBody(PhysicsShape& body);
  void ColliderRescaled(Collider& c) override { RebuildCollider(c); }
  void BodyRescaled(PhysicsShape& body) override;
  bool Pairable(const PhysicsShape& a, const PhysicsShape& b) const;
  friend struct PhysicsFilter;

  CollisionObjectPool objects_; // first, so that it goes last: the entries give their objects back
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<RestingStaticsWorld> world_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  BalancedDbvtBroadphase* balanced_ = nullptr;
  SharedShapes sharedShapes_;
  BodyRegistry registry_;
  std::unique_ptr<TransformSync> sync_; // made once the Bullet world is
  ContactTracker contacts_;
  ComponentContactSink contactSink_; // kept: its lists are reused step after step
  std::vector<uint32_t> layerMasks_;
  Vector3 gravity_{0, -9.81f, 0};
  int64_t steps_ = 0;
};

} // namespace eng
