/*
 * Hands a released collision object back to its pool, or deletes it when it has none.
 */
#include "engine/physics/CollisionObjectPool.hpp"

namespace eng {

void CollisionObjectDeleter::operator()(btCollisionObject* o) const {
  if (pool)
    pool->Free(o);
  else
    delete o;
}

} // namespace eng
