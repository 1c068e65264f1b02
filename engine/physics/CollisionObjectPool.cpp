#include "engine/physics/CollisionObjectPool.hpp"

#include <new>

namespace eng {

void CollisionObjectDeleter::operator()(btCollisionObject* o) const {
  if (pool)
    pool->Free(o);
  else
    delete o;
}

CollisionObjectPtr CollisionObjectPool::Make() {
  Slot* slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    if (usedInLast_ == kBlockSlots) {
      blocks_.push_back(std::make_unique<Slot[]>(kBlockSlots));
      usedInLast_ = 0;
    }
    slot = &blocks_.back()[usedInLast_++];
  }
  return CollisionObjectPtr(new (slot->bytes) btCollisionObject(), CollisionObjectDeleter(this));
}

void CollisionObjectPool::Free(btCollisionObject* o) {
  o->~btCollisionObject();
  free_.push_back(reinterpret_cast<Slot*>(o));
}

} // namespace eng
