#pragma once
// Collision objects of the colliders that stand on their own (statics, triggers, colliders that
// follow a body), kept side by side in blocks.
//
// Bullet visits every object of its world in each step (activation states, bounding boxes, the
// kinematic poses). Objects allocated one by one while a scene loads lie spread over the heap among
// the scene's other allocations, and with thousands of statics each visit costs a cache and
// translation miss: about a fifth of a frame at 10,000 capsules with a few walkers. Side by side,
// the visits read memory in order.
#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <memory>

#include "engine/core/BlockPool.hpp"

namespace eng {

class CollisionObjectPool;

// Frees an entry's collision object: back to its pool when it came from one, else deleted (a
// rigid body made with make_unique).
struct CollisionObjectDeleter {
  CollisionObjectPool* pool = nullptr;
  CollisionObjectDeleter() = default;
  explicit CollisionObjectDeleter(CollisionObjectPool* p) : pool(p) {}
  template <typename T>
  CollisionObjectDeleter(const std::default_delete<T>&) {} // NOLINT(google-explicit-constructor): from make_unique
  void operator()(btCollisionObject* o) const;
};
using CollisionObjectPtr = std::unique_ptr<btCollisionObject, CollisionObjectDeleter>;

class CollisionObjectPool {
public:
  CollisionObjectPool() = default;
  CollisionObjectPool(const CollisionObjectPool&) = delete;
  CollisionObjectPool& operator=(const CollisionObjectPool&) = delete;

  CollisionObjectPtr Make() { return CollisionObjectPtr(pool_.Make(), CollisionObjectDeleter(this)); }
  void Free(btCollisionObject* o) { pool_.Free(o); }
  size_t blocks() const { return pool_.blocks(); }

private:
  BlockPool<btCollisionObject> pool_;
};

} // namespace eng
