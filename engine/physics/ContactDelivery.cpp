#include "engine/physics/ContactDelivery.hpp"

#include "engine/core/GameObject.hpp"

namespace eng {

namespace {
// The body a collider in the world moves with, from the world's own record.
Rigidbody* BodyOf(const Collider& c) {
  PhysicsShape* s = c.shapeState();
  if (!s) {
    Ref<Rigidbody> rb = c.attachedRigidbody();
    return rb ? rb.Get() : nullptr;
  }
  return s->owner ? s->owner->rigidbody : s->rigidbody;
}

Vector3 VelocityOf(const Collider& c) {
  Rigidbody* rb = BodyOf(c);
  return rb ? rb->velocity() : Vector3(0);
}

// The components of the collider's object, then of its body's, that still take this call (a
// component whose type leaves the call alone is offered it once, and not again).
void Receivers(Collider& c, bool trigger, int phase, std::vector<Ref<Component>>& out) {
  out.clear();
  auto add = [&](GameObject& g) {
    for (auto& comp : g.components())
      if (ComponentCalls::HearsContact(*comp, trigger, phase)) out.emplace_back(comp.get());
  };
  add(c.gameObject());
  Rigidbody* rb = BodyOf(c);
  if (rb && &rb->gameObject() != &c.gameObject()) add(rb->gameObject());
}

void ViewFrom(Collision& col, Collider& self, Collider& other, const ContactPoint* pointsFromA, uint32_t count,
              bool selfIsA) {
  col.collider = Ref<Collider>(&other);
  col.gameObject = other.gameObjectRef();
  col.rigidbody = Ref<Rigidbody>(BodyOf(other));
  col.thisCollider = Ref<Collider>(&self);
  col.relativeVelocity = VelocityOf(other) - VelocityOf(self);
  col.contacts.clear();
  for (uint32_t i = 0; i < count; ++i) {
    ContactPoint p = pointsFromA[i];
    if (!selfIsA) p.normal = -p.normal;
    p.thisCollider = &self;
    p.otherCollider = &other;
    col.contacts.push_back(p);
  }
}
} // namespace

void ComponentContactSink::Send(Collider& self, Collider& other, const ContactPoint* pts, uint32_t count, bool selfIsA,
                                bool trigger, ContactPhase phase) {
  auto& receivers = receivers_;
  Receivers(self, trigger, static_cast<int>(phase), receivers);
  if (receivers.empty()) return; // nobody takes it: no collision to build
  if (trigger) {
    Ref<Collider> otherRef(&other);
    for (auto& r : receivers) {
      if (!r || !otherRef) continue;
      if (phase == ContactPhase::Begin)
        ComponentCalls::TriggerBegin(*r, *otherRef);
      else if (phase == ContactPhase::Stay)
        ComponentCalls::TriggerStay(*r, *otherRef);
      else
        ComponentCalls::TriggerEnd(*r, *otherRef);
    }
    return;
  }
  Collision& col = collision_;
  ViewFrom(col, self, other, pts, count, selfIsA);
  for (auto& r : receivers) {
    if (!r) continue;
    if (phase == ContactPhase::Begin)
      ComponentCalls::ContactBegin(*r, col);
    else if (phase == ContactPhase::Stay)
      ComponentCalls::ContactStay(*r, col);
    else
      ComponentCalls::ContactEnd(*r, col);
  }
}

} // namespace eng
