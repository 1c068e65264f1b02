#pragma once
// Small helpers for components and scene objects.
#include "engine/core/SceneQueries.hpp"
#include "engine/ui/Canvas.hpp"

namespace Quorvel {

class ComponentExtension {
public:
  // Switches the component's scene object on or off; an empty reference does nothing.
  static void SetActive(const eng::Ref<eng::Component>& component, bool value) {
    if (component.isNull()) return;
    eng::Ref<eng::GameObject> go = component->gameObjectRef();
    if (go.isNull()) return;
    go->SetActive(value);
  }

  // The cached component when the slot holds one (a destroyed one included); otherwise looks it
  // up on the component's scene object and caches the result, even when nothing was found.
  template <typename T>
  static eng::Ref<T> GetComponentInstance(const eng::Ref<eng::Component>& component, eng::Ref<T>& instance) {
    if (!instance.isNull()) return instance;
    instance = component->GetComponent<T>();
    return instance;
  }

  // The cached canvas while it is alive and a root canvas; otherwise the first canvas on the
  // component's object or its ancestors, replaced by its root canvas when it is nested. Empty
  // (and left empty in the slot) when no canvas lies above.
  static eng::Ref<eng::Canvas> GetRootCanvas(const eng::Ref<eng::Component>& component,
                                             eng::Ref<eng::Canvas>& instance) {
    if (instance.isAlive() && instance->isRootCanvas()) return instance;
    instance = component->gameObject().GetComponentInParent<eng::Canvas>();
    if (instance.isAlive() && !instance->isRootCanvas()) instance = instance->rootCanvas();
    return instance;
  }

  // The first active component of the loaded scenes, in the engine's order, that implements T.
  template <typename T>
  static eng::Ref<T> FindObjectOfInterface() {
    eng::Ref<T> found;
    eng::VisitActiveComponents([&](eng::Component& c) {
      if (T* t = dynamic_cast<T*>(&c)) {
        found = eng::Ref<T>::FromParts(c.controlBlock(), t);
        return false;
      }
      return true;
    });
    return found;
  }
};

class SceneObjectExtension {
public:
  // Destroyed by the engine at the end of the current frame.
  static void Destroy(const eng::Ref<eng::GameObject>& gameObject) { eng::Object::Destroy(gameObject); }
};

} // namespace Quorvel
