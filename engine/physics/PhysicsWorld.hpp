#pragma once
// The Bullet world behind the physics components. Components talk to it; game code uses
// Physics.hpp only.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/Broadphase.hpp"
#include "engine/physics/Physics.hpp"

namespace eng {

// One Bullet collision object: a static or trigger collider of its own, or a rigid body with the
// colliders that move with it.
struct PhysicsShape {
  uint64_t id = 0;
  Collider* collider = nullptr;   // a collider entry
  Rigidbody* rigidbody = nullptr; // a body entry; also the body a trigger entry follows
  bool isBody = false;
  std::unique_ptr<btCollisionShape> shape;   // a collider's own shape
  std::unique_ptr<btCompoundShape> compound; // a body with several colliders
  std::unique_ptr<btCollisionShape> aux;     // a shape that `shape` places (a plane's slab)
  std::unique_ptr<btTriangleIndexVertexArray> meshData;
  std::vector<int> meshIndices;
  std::vector<btScalar> meshVertices;
  std::unique_ptr<btCollisionObject> object;       // btRigidBody for bodies
  btTransform offset = btTransform::getIdentity(); // collision object pose relative to its object
  std::vector<Collider*> parts;                    // a body's colliders, in child order
  PhysicsShape* owner = nullptr;                   // a non-trigger collider inside a body
  Vector3 builtScale{1};
  uint32_t seenChange = ~0u;
  bool inWorld = false;
  bool polled = false; // a body, or a collider that follows one: its pose is read each step
  size_t slot = 0;     // its place in the world's list of entries

  Collider* ColliderAt(int childIndex) const;
};

class PhysicsWorld final : public EngineSystem, public TransformWatcher {
public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  static PhysicsWorld* Find(); // the running engine's world, if it has one
  static PhysicsWorld& Get();  // made on first use

  void FixedStep(float dt) override;
  void TransformMoved(Transform& t) override;
  void SceneUnloading(Scene) override {}
  int Order() const override { return -100; }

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
  struct PairKey {
    uint64_t a, b; // collider ids, a < b
    friend bool operator<(const PairKey& x, const PairKey& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; }
    friend bool operator==(const PairKey&, const PairKey&) = default;
  };
  struct PairData {
    PairKey key{};
    Ref<Collider> a, b;
    bool trigger = false;
    uint32_t first = 0, count = 0; // its points (as seen from a) in the step's point list
  };
  struct RawPoint {
    PairKey key;
    uint32_t order;
    Collider* a;
    Collider* b;
    ContactPoint cp;
  };

  void ApplySettings();
  std::unique_ptr<btCollisionShape> MakeShape(Collider& c, PhysicsShape& s, Vector3 scale);
  PhysicsShape& AddEntry(std::unique_ptr<PhysicsShape> entry);
  void EraseEntry(PhysicsShape* s); // frees it; keeps the others in creation order
  void Poll(PhysicsShape& s);
  void WatchStatic(Collider& c, bool on);
  void Insert(PhysicsShape& s);
  void Extract(PhysicsShape& s);
  void RebuildBody(PhysicsShape& body);
  void PlaceStandalone(PhysicsShape& s, bool force);
  void PlaceBody(PhysicsShape& s, bool force);
  void WriteBack(PhysicsShape& s);
  void CollectContacts(); // this step's touching pairs into now_, sorted by key
  void Deliver();         // compares with previous_, calls the handlers, keeps now_ as previous_
  bool Pairable(const PhysicsShape& a, const PhysicsShape& b) const;
  uint64_t ColliderId(const Collider& c);
  friend struct PhysicsFilter;

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  // In creation order (keeps runs repeatable); an erased entry leaves a null until the list is
  // compacted, so erasing costs the same whatever the number of entries.
  std::vector<std::unique_ptr<PhysicsShape>> entries_;
  size_t holes_ = 0;
  // Read each step, in creation order. Statics are not: their transforms report a change
  // (TransformMoved), and those in moved_ are placed at the next step.
  std::vector<PhysicsShape*> polled_;
  std::vector<Ref<Transform>> moved_;
  BalancedDbvtBroadphase* balanced_ = nullptr;
  std::unordered_map<const Collider*, uint64_t> colliderIds_;
  // Flat, reused lists: a stage has about one pair per walker each step.
  std::vector<PairData> previous_, now_, ended_;
  std::vector<ContactPoint> nowPoints_, prevPoints_;
  std::vector<RawPoint> raw_;
  std::vector<uint32_t> layerMasks_;
  Vector3 gravity_{0, -9.81f, 0};
  uint64_t nextId_ = 1;
  int64_t steps_ = 0;
  bool delivering_ = false;
  uint64_t structureVersion_ = 0;
  std::vector<PhysicsShape*> syncScratch_;
  std::vector<uint64_t> erasedDuringDelivery_;
};

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

} // namespace eng
