#pragma once
// The physics world's entries: every collider and body it holds, in creation order, with the
// colliders' ids and the list of entries whose poses are read each step.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/physics/PhysicsShape.hpp"

namespace eng {

class BodyRegistry {
public:
  // Takes the entry; it keeps its place in creation order until it is erased.
  PhysicsShape& Add(std::unique_ptr<PhysicsShape> entry);
  // Frees the entry; keeps the others in creation order. An erased entry leaves a hole until the
  // list is compacted, so erasing costs the same whatever the number of entries.
  void Erase(PhysicsShape* s);
  // Reads the entry's pose each step from now on.
  void Poll(PhysicsShape& s);

  // A collider keeps its id while it is in the world; a body's id is new each time.
  uint64_t ColliderId(const Collider& c);
  void ForgetCollider(const Collider& c) { colliderIds_.erase(&c); }
  uint64_t NewId() { return nextId_++; }

  // Counts changes to the set of entries (added, removed, rebuilt).
  void Changed() { ++version_; }
  uint64_t version() const { return version_; }

  // Slots may hold null (erased entries not yet compacted).
  const std::vector<std::unique_ptr<PhysicsShape>>& entries() const { return entries_; }
  const std::vector<PhysicsShape*>& polled() const { return polled_; }
  void Clear() { entries_.clear(); }

  // Whether an entry seen before some changes is still held; rebuilt only when the set changed.
  class LiveCheck {
  public:
    explicit LiveCheck(const BodyRegistry& r) : registry_(r), start_(r.version_) {}
    bool Holds(PhysicsShape* s);

  private:
    const BodyRegistry& registry_;
    uint64_t start_, seen_ = 0;
    std::unordered_set<PhysicsShape*> live_;
  };

private:
  std::vector<std::unique_ptr<PhysicsShape>> entries_;
  size_t holes_ = 0;
  std::vector<PhysicsShape*> polled_; // in creation order
  std::unordered_map<const Collider*, uint64_t> colliderIds_;
  uint64_t nextId_ = 1;
  uint64_t version_ = 0;
};

} // namespace eng
