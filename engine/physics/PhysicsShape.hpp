#pragma once
// Bullet's side of a collider or a rigid body, shared by the physics world's units.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/physics/CollisionObjectPool.hpp"
#include "engine/physics/Physics.hpp"

namespace eng {

// One Bullet collision object: a static or trigger collider of its own, or a rigid body with the
// colliders that move with it.
struct PhysicsShape {
  uint64_t id = 0;
  Collider* collider = nullptr;   // a collider entry
  Rigidbody* rigidbody = nullptr; // a body entry; also the body a trigger entry follows
  bool isBody = false;
  std::shared_ptr<btCollisionShape> shape;   // a collider's shape (boxes, spheres, capsules: shared by size)
  std::unique_ptr<btCompoundShape> compound; // a body with several colliders
  std::unique_ptr<btCollisionShape> aux;     // a shape that `shape` places (a plane's slab)
  std::unique_ptr<btTriangleIndexVertexArray> meshData;
  std::vector<int> meshIndices;
  std::vector<btScalar> meshVertices;
  CollisionObjectPtr object;                       // btRigidBody for bodies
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

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform BtPose(Vector3 p, Quaternion q) { return btTransform(ToBt(q), ToBt(p)); }

} // namespace eng
