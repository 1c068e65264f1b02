#pragma once
// Contact and trigger events to the components: every component of the collider's object, and
// of its body's object when that is another one (OnContactBegin/Stay/End, OnTriggerBegin/Stay/End).
#include <vector>

#include "engine/physics/ContactTracker.hpp"

namespace eng {

class ComponentContactSink final : public ContactSink {
public:
  void Send(Collider& self, Collider& other, const ContactPoint* points, uint32_t count, bool selfIsA, bool trigger,
            ContactPhase phase) override;

private:
  std::vector<Ref<Component>> receivers_;
  Collision collision_;
};

} // namespace eng
