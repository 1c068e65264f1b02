#pragma once
// The physics world's entries: every collider and body it holds, in creation order, with the
// colliders' ids and the list of entries whose poses are read each step.
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/core/BlockPool.hpp"
#include "engine/physics/PhysicsShape.hpp"

namespace eng {

class BodyRegistry {
public:
  BodyRegistry() = default;
  BodyRegistry(const BodyRegistry&) = delete;
  BodyRegistry& operator=(const BodyRegistry&) = delete;
  ~BodyRegistry() { Clear(); }

  // A new entry with a new id; it keeps its place in creation order until it is erased. The
  // entries lie side by side in blocks (a wall's thousands of colliders are made and cleared
  // together).
  PhysicsShape& Add();
  // Frees the entry; keeps the others in creation order. An erased entry leaves a hole until the
  // list is compacted, so erasing costs the same whatever the number of entries.
  void Erase(PhysicsShape* s);
  // Reads the entry's pose each step from now on.
  void Poll(PhysicsShape& s);

  // Every entry has an id of its own: a collider taken out and put back (rebuilt) is a new entry.
  uint64_t NewId() { return nextId_++; }

  // Counts changes to the set of entries (added, removed, rebuilt).
  void Changed() { ++version_; }
  uint64_t version() const { return version_; }

  // Slots may hold null (erased entries not yet compacted).
  const std::vector<PhysicsShape*>& entries() const { return entries_; }
  const std::vector<PhysicsShape*>& polled() const { return polled_; }
  void Clear();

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
  BlockPool<PhysicsShape> pool_; // first, so that it goes last
  std::vector<PhysicsShape*> entries_;
  size_t holes_ = 0;
  std::vector<PhysicsShape*> polled_; // in creation order
  uint64_t nextId_ = 1;
  uint64_t version_ = 0;
};

} // namespace eng
