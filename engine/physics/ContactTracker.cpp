/*
 * Turns a step's contact points into Begin, Stay and End events. Raw points are keyed by their two
 * collider ids, sorted and folded into pairs, then merged with the sorted pairs of the step
 * before. A step runs Collect (or Clear and AddPoint), then Deliver, which leaves the new pairs in
 * previous_ for the next comparison. Handlers run inside Deliver, so Forget puts off its removals
 * until the events no longer point into the lists.
 */
#include "engine/physics/ContactTracker.hpp"

#include <algorithm>

namespace eng {

namespace {
// Manifolds keep points that are slightly apart; only these count as touching.
constexpr btScalar kTouching = 0.001f;
} // namespace

void ContactTracker::Clear() {
  raw_.clear();
  order_ = 0;
}

void ContactTracker::AddPoint(Collider& c0, Collider& c1, Vector3 point, Vector3 normal, float separation) {
  const PhysicsShape* s0 = c0.shapeState();
  const PhysicsShape* s1 = c1.shapeState();
  if (!s0 || !s1) return;
  uint64_t id0 = s0->id, id1 = s1->id;
  // The smaller id goes first whichever way round the bodies come: ids 7 and 3 give the key {3,
  // 7}, and the normal flips with the colliders so that it still points from the second toward the
  // first.
  bool swap = id1 < id0;
  ContactPoint cp;
  cp.point = point;
  cp.normal = swap ? -normal : normal;
  cp.separation = separation;
  cp.thisCollider = swap ? &c1 : &c0;
  cp.otherCollider = swap ? &c0 : &c1;
  raw_.push_back({PairKey{swap ? id1 : id0, swap ? id0 : id1}, order_++, cp.thisCollider, cp.otherCollider, cp});
}

void ContactTracker::Collect(btDispatcher& dispatcher) {
  Clear();
  int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    auto* e0 = static_cast<PhysicsShape*>(m->getBody0()->getUserPointer());
    auto* e1 = static_cast<PhysicsShape*>(m->getBody1()->getUserPointer());
    if (!e0 || !e1) continue;
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      if (p.getDistance() > kTouching) continue;
      Collider* c0 = e0->ColliderAt(p.m_index0);
      Collider* c1 = e1->ColliderAt(p.m_index1);
      if (!c0 || !c1) continue;
      // normalWorldOnB points from body 1 toward body 0.
      AddPoint(*c0, *c1, (FromBt(p.getPositionWorldOnA()) + FromBt(p.getPositionWorldOnB())) * 0.5f,
               FromBt(p.m_normalWorldOnB), p.getDistance());
    }
  }
}

void ContactTracker::Group() {
  // std::sort is not stable, so the arrival number breaks ties and keeps a pair's points in the
  // order they were added.
  std::sort(raw_.begin(), raw_.end(), [](const RawPoint& x, const RawPoint& y) {
    return x.key < y.key || (x.key == y.key && x.order < y.order);
  });
  now_.clear();
  nowPoints_.clear();
  for (const RawPoint& r : raw_) {
    // Equal keys now lie together, so a change of key opens a pair. Keys (1,2), (1,2), (1,5) give
    // one pair with first 0 and count 2, and one with first 2 and count 1.
    if (now_.empty() || !(now_.back().key == r.key)) {
      Pair d;
      d.key = r.key;
      d.a = Ref<Collider>(r.a);
      d.b = Ref<Collider>(r.b);
      d.trigger = r.a->isTrigger || r.b->isTrigger;
      d.first = static_cast<uint32_t>(nowPoints_.size());
      now_.push_back(std::move(d));
    }
    nowPoints_.push_back(r.cp);
    ++now_.back().count;
  }
}

void ContactTracker::Deliver(ContactSink& sink) {
  Group();
  auto alive = [](const Pair& d) { return d.a && d.b && d.a->shapeState() && d.b->shapeState(); };
  std::vector<Event>& events = events_;
  events.clear();
  // Both lists are sorted by key: one merge finds what began, stayed and ended.
  size_t j = 0;
  // With (1,2), (3,4) before and (1,2), (2,5) now, this sends Stay for (1,2) and Begin for (2,5);
  // the loop after it ends (3,4).
  for (const Pair& d : now_) {
    while (j < previous_.size() && previous_[j].key < d.key) {
      const Pair& old = previous_[j++];
      if (alive(old)) events.push_back({&old, nullptr, ContactPhase::End});
    }
    bool stayed = j < previous_.size() && previous_[j].key == d.key;
    if (stayed) ++j;
    events.push_back({&d, nowPoints_.data() + d.first, stayed ? ContactPhase::Stay : ContactPhase::Begin});
  }
  for (; j < previous_.size(); ++j) {
    const Pair& old = previous_[j];
    if (alive(old)) events.push_back({&old, nullptr, ContactPhase::End});
  }
  // The lists swap places (their buffers, and so the events' pointers, stay put); handlers that
  // remove colliders leave previous_ alone until the events are done.
  ended_.swap(previous_);
  previous_.swap(now_);
  prevPoints_.swap(nowPoints_);
  delivering_ = true;
  for (auto& ev : events) {
    const Pair& d = *ev.data;
    // A destroyed side hears nothing.
    if (!d.a || !d.b) continue;
    if (ev.phase != ContactPhase::End && (!d.a->shapeState() || !d.b->shapeState())) continue;
    uint32_t count = ev.points ? d.count : 0;
    sink.Send(*d.a, *d.b, ev.points, count, true, d.trigger, ev.phase);
    // The first side's handler may have destroyed either collider, so both are tested again.
    if (!d.a || !d.b) continue;
    sink.Send(*d.b, *d.a, ev.points, count, false, d.trigger, ev.phase);
  }
  delivering_ = false;
  events.clear();
  for (uint64_t id : forgotten_)
    std::erase_if(previous_, [id](const Pair& d) { return d.key.a == id || d.key.b == id; });
  forgotten_.clear();
}

void ContactTracker::Forget(uint64_t id) {
  // Erasing now would shift the pairs that the waiting events point to.
  if (delivering_)
    forgotten_.push_back(id);
  else
    std::erase_if(previous_, [id](const Pair& d) { return d.key.a == id || d.key.b == id; });
}

} // namespace eng
