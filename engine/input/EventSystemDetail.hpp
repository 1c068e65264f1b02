/*
 * Finds the object that should receive a pointer event by climbing from a target through its
 * parents, then calls the event method on that object's components. The search fixes one receiving
 * object, so an event never travels on to further ancestors.
 */
#pragma once
// Template bodies of EventSystem.hpp.
#include <string>

#include "engine/core/Guard.hpp"
#include "engine/core/Transform.hpp"

namespace eng {

template <typename H>
Ref<GameObject> GetEventHandler(const Ref<GameObject>& target) {
  GameObject* g = target.TryGet();
  // The target itself is tested first; a disabled or inactive component does not stop the climb.
  for (Transform* t = g ? &g->transform() : nullptr; t; t = t->parent()) {
    GameObject& obj = t->gameObject();
    for (auto& c : obj.components())
      if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return Ref<GameObject>(&obj);
  }
  return {};
}

template <typename H>
Ref<GameObject> ExecuteHierarchy(const Ref<GameObject>& target, PointerEventData& e,
                                 void (H::*method)(PointerEventData&)) {
  Ref<GameObject> handler = GetEventHandler<H>(target);
  GameObject* obj = handler.TryGet();
  if (!obj) return {};
  // Handlers may add or remove components: call the ones present now, while they still live.
  std::vector<Ref<Component>> comps;
  for (auto& c : obj->components())
    if (dynamic_cast<H*>(c.get())) comps.emplace_back(c.get());
  // Activity is tested just before each call, so a component that an earlier handler destroyed or
  // disabled is skipped.
  for (auto& c : comps) {
    Component* comp = c.TryGet();
    if (!comp || !comp->isActiveAndEnabled()) continue;
    H* h = dynamic_cast<H*>(comp);
    Guarded(comp->TypeName() + " pointer handler on '" + obj->name() + "'", [&] { (h->*method)(e); });
  }
  return handler;
}

} // namespace eng
