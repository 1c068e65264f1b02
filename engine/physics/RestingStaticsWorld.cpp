#include "engine/physics/RestingStaticsWorld.hpp"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <new>

namespace eng {

namespace {

// Bullet's island bookkeeping (the static-island variant it is built with), over the walked
// objects only. The union-find entries keep the objects' places in the whole array, where the
// island building looks them up.
class RestingStaticsIslands final : public btSimulationIslandManager {
public:
  explicit RestingStaticsIslands(RestingStaticsWorld& world) : world_(world) {}

  void updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) override {
    int index = 0;
    for (btCollisionObject* o : world_.moving()) {
      if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
      o->setCompanionId(-1);
      o->setHitFraction(btScalar(1));
    }
    initUnionFind(index);
    findUnions(dispatcher, colWorld);
  }

  void storeIslandActivationState(btCollisionWorld*) override {
    int index = 0;
    for (btCollisionObject* o : world_.moving()) {
      if (!o->isStaticOrKinematicObject()) {
        o->setIslandTag(getUnionFind().find(index));
        getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
        o->setCompanionId(-1);
        ++index;
      } else {
        o->setIslandTag(-1);
        o->setCompanionId(-2);
      }
    }
  }

private:
  RestingStaticsWorld& world_;
};

} // namespace

RestingStaticsWorld::RestingStaticsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                                         btConstraintSolver* solver, btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
  // The base made its island manager, and frees whichever it holds as its own.
  m_islandManager->~btSimulationIslandManager();
  btAlignedFree(m_islandManager);
  void* mem = btAlignedAlloc(sizeof(RestingStaticsIslands), 16);
  m_islandManager = new (mem) RestingStaticsIslands(*this);
}

bool RestingStaticsWorld::Resting(const btCollisionObject* o) {
  return (o->getCollisionFlags() & btCollisionObject::CF_STATIC_OBJECT) && !btRigidBody::upcast(o) &&
         o->getActivationState() == ISLAND_SLEEPING;
}

void RestingStaticsWorld::addCollisionObject(btCollisionObject* o, int group, int mask) {
  btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
  if (Resting(o)) {
    // What the island bookkeeping would write each step.
    o->setIslandTag(-1);
    o->setCompanionId(-2);
    o->setHitFraction(btScalar(1));
  } else if (!stale_) {
    moving_.push_back(o); // at the end of the array too
  }
}

void RestingStaticsWorld::NoteRemoval(btCollisionObject* o) {
  if (stale_) return;
  // Bullet fills the gap with the array's last object: the list's order changes unless both
  // are resting statics.
  const btCollisionObjectArray& all = getCollisionObjectArray();
  if (all.size() == 0) return;
  if (!Resting(o) || !Resting(all[all.size() - 1])) stale_ = true;
}

void RestingStaticsWorld::removeCollisionObject(btCollisionObject* o) {
  NoteRemoval(o);
  btDiscreteDynamicsWorld::removeCollisionObject(o);
}

void RestingStaticsWorld::removeRigidBody(btRigidBody* body) {
  NoteRemoval(body);
  btDiscreteDynamicsWorld::removeRigidBody(body);
}

void RestingStaticsWorld::Restated(const btCollisionObject* o) {
  // Only a static can change sides; the others are listed whatever their state.
  const bool standingStatic =
      (o->getCollisionFlags() & btCollisionObject::CF_STATIC_OBJECT) && !btRigidBody::upcast(o);
  if (standingStatic && !Resting(o)) stale_ = true;
}

const std::vector<btCollisionObject*>& RestingStaticsWorld::moving() {
  if (stale_) {
    stale_ = false;
    moving_.clear();
    const btCollisionObjectArray& all = getCollisionObjectArray();
    for (int i = 0; i < all.size(); ++i)
      if (!Resting(all[i])) moving_.push_back(all[i]);
  }
  return moving_;
}

void RestingStaticsWorld::updateAabbs() {
  if (m_forceUpdateAllAabbs) {
    btDiscreteDynamicsWorld::updateAabbs();
    return;
  }
  for (btCollisionObject* o : moving())
    if (o->isActive()) updateSingleAabb(o);
}

void RestingStaticsWorld::saveKinematicState(btScalar timeStep) {
  for (btCollisionObject* o : moving()) {
    btRigidBody* body = btRigidBody::upcast(o);
    if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
      body->saveKinematicState(timeStep);
  }
}

} // namespace eng
