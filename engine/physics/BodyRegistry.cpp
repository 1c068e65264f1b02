#include "engine/physics/BodyRegistry.hpp"

#include <algorithm>

namespace eng {

Collider* PhysicsShape::ColliderAt(int childIndex) const {
  if (!isBody) return collider;
  if (parts.empty()) return nullptr;
  if (parts.size() == 1) return parts[0];
  if (childIndex < 0 || static_cast<size_t>(childIndex) >= parts.size()) return parts[0];
  return parts[static_cast<size_t>(childIndex)];
}

PhysicsShape& BodyRegistry::Add() {
  // Room first, so that a failure leaves nothing; grown geometrically (a reserve of one more
  // would copy the whole list on every add once it is full).
  if (entries_.size() == entries_.capacity()) entries_.reserve(std::max<size_t>(16, 2 * entries_.capacity()));
  PhysicsShape* entry = pool_.Make();
  entry->id = NewId();
  entry->slot = entries_.size();
  entries_.push_back(entry);
  return *entry;
}

void BodyRegistry::Erase(PhysicsShape* s) {
  if (s->polled) std::erase(polled_, s);
  entries_[s->slot] = nullptr;
  pool_.Free(s);
  if (++holes_ * 2 <= entries_.size()) return;
  std::erase(entries_, nullptr);
  for (size_t i = 0; i < entries_.size(); ++i) entries_[i]->slot = i;
  holes_ = 0;
}

void BodyRegistry::Poll(PhysicsShape& s) {
  if (s.polled) return;
  s.polled = true;
  // Entries are made in slot order, but a body rebuilt in place keeps its earlier slot.
  auto at = std::upper_bound(polled_.begin(), polled_.end(), &s,
                             [](const PhysicsShape* a, const PhysicsShape* b) { return a->slot < b->slot; });
  polled_.insert(at, &s);
}

void BodyRegistry::Clear() {
  for (PhysicsShape* s : entries_)
    if (s) pool_.Free(s);
  entries_.clear();
  polled_.clear();
  holes_ = 0;
}

bool BodyRegistry::LiveCheck::Holds(PhysicsShape* s) {
  if (registry_.version_ == start_) return true;
  if (seen_ != registry_.version_) {
    live_.clear();
    for (auto& p : registry_.entries_)
      if (p) live_.insert(p);
    seen_ = registry_.version_;
  }
  return live_.count(s) != 0;
}

} // namespace eng
