/*
 * Carries poses both ways between transforms and Bullet objects. Sync gathers the polled entries
 * and the statics whose transforms reported a change, then places those that moved; WriteBack
 * copies simulated poses onto the transforms. Each entry's seenChange holds the transform's change
 * count at the last placing or writing, which keeps one direction from echoing the other. A
 * changed scale goes to the rebuilder, which may replace entries.
 */
#include "engine/physics/TransformSync.hpp"

#include <algorithm>

#include "engine/core/GameObject.hpp"
#include "engine/physics/ShapeBuilder.hpp"

namespace eng {

void TransformSync::Unwatch(Collider& c) {
  Transform& t = c.transform();
  if (t.watcher() != this) return;
  for (auto& comp : c.gameObject().components()) {
    auto* other = dynamic_cast<Collider*>(comp.get());
    if (!other || other == &c) continue;
    const PhysicsShape* s = other->shapeState();
    // Another collider of the object still stands alone and relies on the same watcher, so the
    // transform keeps reporting.
    if (s && !s->owner && !s->rigidbody) return;
  }
  t.SetWatcher(nullptr);
}

void TransformSync::PlaceStandalone(PhysicsShape& s, bool force) {
  Transform& t = s.collider->transform();
  if (!force && t.changeCount() == s.seenChange) return;
  s.seenChange = t.changeCount();
  Vector3 scale = t.lossyScale();
  // A forced call places at the current scale without asking for a rebuild; PlaceBody checks the
  // scale even when forced.
  if (!force && glm::any(glm::notEqual(scale, s.builtScale))) {
    rebuilder_.ColliderRescaled(*s.collider); // `s` is gone after this
    return;
  }
  s.offset = btTransform(btQuaternion::getIdentity(), ToBt(ScaledCenter(*s.collider)));
  btTransform w = BtPose(t.position(), t.rotation()) * s.offset;
  s.object->setWorldTransform(w);
  // Setting both poses makes this a jump, with no motion for Bullet to derive between old and new.
  s.object->setInterpolationWorldTransform(w);
  if (s.inWorld) {
    world_.updateSingleAabb(s.object.get());
    world_.Restated(s.object.get());
  }
}

void TransformSync::PlaceBody(PhysicsShape& s, bool force) {
  Transform& t = s.rigidbody->transform();
  if (!force && t.changeCount() == s.seenChange) return;
  if (glm::any(glm::notEqual(t.lossyScale(), s.builtScale))) {
    rebuilder_.BodyRescaled(s);
    return;
  }
  s.seenChange = t.changeCount();
  auto* body = static_cast<btRigidBody*>(s.object.get());
  btTransform w = BtPose(t.position(), t.rotation()) * s.offset;
  body->setWorldTransform(w);
  body->setInterpolationWorldTransform(w);
  // Passing true wakes kinematic bodies too, which Bullet would otherwise skip.
  body->activate(true);
  if (s.inWorld) world_.updateSingleAabb(body);
}

void TransformSync::WriteBack(PhysicsShape& s) {
  auto* body = static_cast<btRigidBody*>(s.object.get());
  if (s.rigidbody->isKinematic) return;
  // Undoes the offset applied on placing: with no rotation, a body at x 12 with offset 2 puts the
  // transform at 10.
  btTransform w = body->getWorldTransform() * s.offset.inverse();
  Transform& t = s.rigidbody->transform();
  t.SetPositionAndRotation(FromBt(w.getOrigin()), glm::normalize(FromBt(w.getRotation())));
  // Records the change just made, so the next Sync does not push it back into Bullet.
  s.seenChange = t.changeCount();
}

void TransformSync::WriteBack() {
  for (PhysicsShape* e : registry_.polled())
    if (e->isBody && e->inWorld) WriteBack(*e);
}

void TransformSync::Sync() {
  // This step's candidates in creation order: the bodies and their followers, and the statics
  // whose transforms reported a change.
  std::vector<PhysicsShape*>& now = scratch_;
  now.assign(registry_.polled().begin(), registry_.polled().end());
  if (!moved_.empty()) {
    for (const Ref<Transform>& t : moved_) {
      // The transform may have been destroyed since it reported.
      if (!t) continue;
      for (auto& comp : t->gameObject().components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (!c) continue;
        PhysicsShape* s = c->shapeState();
        if (s && s->object && !s->owner && !s->polled) now.push_back(s);
      }
    }
    moved_.clear();
    std::sort(now.begin(), now.end(), [](const PhysicsShape* a, const PhysicsShape* b) { return a->slot < b->slot; });
    // A transform can report several times; sorting by slot has put the duplicates side by side,
    // as unique needs.
    now.erase(std::unique(now.begin(), now.end()), now.end());
  }
  // A scale change rebuilds (and replaces) entries: walk the snapshot, and once the set of
  // entries has changed, check each against the live set before touching it.
  BodyRegistry::LiveCheck live(registry_);
  for (PhysicsShape* e : now) {
    if (!live.Holds(e)) continue;
    if (e->isBody) {
      if (e->object) PlaceBody(*e, false);
    } else if (e->object && !e->owner) {
      PlaceStandalone(*e, false);
    }
  }
}

} // namespace eng
