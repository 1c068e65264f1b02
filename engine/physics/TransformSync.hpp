#pragma once
// Keeps Bullet's poses in step with the transforms: pushes moved objects into Bullet before a
// step or a ray cast, and writes the dynamic bodies' poses back after a step. Bodies and the
// colliders that follow them are read each step; statics are watched (their transforms report a
// change) so a still scenery costs nothing.
#include <vector>

#include "engine/core/Transform.hpp"
#include "engine/physics/BodyRegistry.hpp"
#include "engine/physics/RestingStaticsWorld.hpp"

namespace eng {

class TransformSync final : public TransformWatcher {
public:
  // What a scale change asks of the world: the shapes are made again at the new scale.
  class Rebuilder {
  public:
    virtual void ColliderRescaled(Collider& c) = 0; // replaces the collider's entry
    virtual void BodyRescaled(PhysicsShape& body) = 0;

  protected:
    ~Rebuilder() = default;
  };

  TransformSync(RestingStaticsWorld& world, BodyRegistry& registry, Rebuilder& rebuilder)
      : world_(world), registry_(registry), rebuilder_(rebuilder) {}

  void TransformMoved(Transform& t) override { moved_.emplace_back(&t); }
  // A static collider's transform reports its changes from now on; Unwatch stops that once no
  // other static collider of the object needs it.
  void Watch(Collider& c) { c.transform().SetWatcher(this); }
  void Unwatch(Collider& c);
  bool Watches(const Transform& t) const { return t.watcher() == this; }

  // Places every entry whose transform changed since it was last placed.
  void Sync();
  // Places a collider that has a collision object of its own (`force`: even if unchanged).
  void PlaceStandalone(PhysicsShape& s, bool force);
  void PlaceBody(PhysicsShape& s, bool force);
  // The simulated poses of the dynamic bodies onto their transforms.
  void WriteBack();

private:
  void WriteBack(PhysicsShape& s);

  RestingStaticsWorld& world_;
  BodyRegistry& registry_;
  Rebuilder& rebuilder_;
  std::vector<Ref<Transform>> moved_; // statics' transforms that reported a change
  std::vector<PhysicsShape*> scratch_;
};

} // namespace eng
