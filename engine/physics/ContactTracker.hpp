#pragma once
// The touching pairs of each step, compared with the step before: which pairs began, stayed and
// ended. The points come from Bullet's manifolds (or are added one by one), the pairs are kept
// sorted by their colliders' ids so every run reports them in the same order, and the events go
// to a ContactSink (the components, in the engine).
#include <cstdint>
#include <vector>

#include "engine/physics/PhysicsShape.hpp"

class btDispatcher;

namespace eng {

enum class ContactPhase { Begin, Stay, End };

class ContactSink {
public:
  // One side's event: `self` hears of `other`. `points` are as seen from the pair's first
  // collider (`selfIsA` says whether that is `self`); an ended pair has none.
  virtual void Send(Collider& self, Collider& other, const ContactPoint* points, uint32_t count, bool selfIsA,
                    bool trigger, ContactPhase phase) = 0;

protected:
  ~ContactSink() = default;
};

class ContactTracker {
public:
  struct PairKey {
    uint64_t a, b; // collider ids, a < b
    friend bool operator<(const PairKey& x, const PairKey& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; }
    friend bool operator==(const PairKey&, const PairKey&) = default;
  };
  struct Pair {
    PairKey key{};
    Ref<Collider> a, b; // a has the smaller id
    bool trigger = false;
    uint32_t first = 0, count = 0; // its points (as seen from a) in the step's point list
  };

  // Starts a step's list of points.
  void Clear();
  // A touching point between two colliders in the world (others are ignored); `normal` points
  // from c1 toward c0. The pair's points keep the order they were added in.
  void AddPoint(Collider& c0, Collider& c1, Vector3 point, Vector3 normal, float separation);
  // Clear, then every touching point of Bullet's manifolds, in their order.
  void Collect(btDispatcher& dispatcher);
  // Compares this step's pairs with the last step's and sends the events: those that ended and
  // began or stayed, merged in key order. A pair whose collider was destroyed, or left the world,
  // reports nothing more; both sides hear of a contact that was real at the step even if the
  // first side's handler switches a collider off.
  void Deliver(ContactSink& sink);
  // The collider left the world: its pairs end silently.
  void Forget(uint64_t colliderId);

  // After Deliver: the pairs touching at the last step, sorted by key.
  const std::vector<Pair>& pairs() const { return previous_; }
  const std::vector<ContactPoint>& points() const { return prevPoints_; }

private:
  struct RawPoint {
    PairKey key;
    uint32_t order;
    Collider* a;
    Collider* b;
    ContactPoint cp;
  };
  void Group(); // this step's points into now_, sorted by key

  // One side's turn in Deliver: the pair, its points (none for an ended pair), what happened.
  struct Event {
    const Pair* data;
    const ContactPoint* points;
    ContactPhase phase;
  };

  // Flat, reused lists: a stage has about one pair per walker each step.
  std::vector<Pair> previous_, now_, ended_;
  std::vector<ContactPoint> nowPoints_, prevPoints_;
  std::vector<RawPoint> raw_;
  std::vector<Event> events_;
  uint32_t order_ = 0;
  bool delivering_ = false;
  std::vector<uint64_t> forgotten_; // during delivery: the handlers' events still point into previous_
};

} // namespace eng
