#pragma once
// Bullet's dynamics world, with its per-step walks over the collision objects kept to the ones
// that can change in a step.
//
// Each step Bullet visits every object of its world several times: the kinematic poses, the
// bounding boxes of active objects, and twice for the simulation islands. A static that rests
// (asleep, as PhysicsWorld makes every static) gives the same result every time: no pose to
// save, no box to refresh, no island (its island tag -1, companion id -2 and hit fraction 1 are
// set once, when it joins). With a drawn wall of thousands of capsules those visits are most of
// a step. This world keeps, in the order of Bullet's object array, the list of the others and
// walks that instead; the array itself, and so the order of everything Bullet does, is as before.
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace eng {

class RestingStaticsWorld final : public btDiscreteDynamicsWorld {
public:
  RestingStaticsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                      btCollisionConfiguration* config);

  void addCollisionObject(btCollisionObject* o, int group, int mask) override;
  void removeCollisionObject(btCollisionObject* o) override;
  void removeRigidBody(btRigidBody* body) override;
  void updateAabbs() override;

  // After a placed object's box was refreshed: a resting static may have stopped resting (Bullet
  // takes an object whose box overflows out of the simulation, which makes it active), and the
  // list is then made again before the next walk. Objects that are not statics cost nothing.
  void Restated(const btCollisionObject* o);

  // Static, not a rigid body, asleep: nothing a step does to it changes.
  static bool Resting(const btCollisionObject* o);
  // The objects walked, in the order of the object array.
  const std::vector<btCollisionObject*>& moving();

protected:
  void saveKinematicState(btScalar timeStep) override;

private:
  void NoteRemoval(btCollisionObject* o);

  std::vector<btCollisionObject*> moving_;
  bool stale_ = false; // the order of the array changed: made again from it before the next walk
};

} // namespace eng
