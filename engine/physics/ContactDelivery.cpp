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

void Receivers(Collider& c, std::vector<Ref<Component>>& out) {
  out.clear();
  for (auto& comp : c.gameObject().components()) out.emplace_back(comp.get());
  Rigidbody* rb = BodyOf(c);
  if (rb && &rb->gameObject() != &c.gameObject())
    for (auto& comp : rb->gameObject().components()) out.emplace_back(comp.get());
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
  Receivers(self, receivers);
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
