#pragma once
// Copies of objects and searches over the loaded scenes, for code that needs no more of the
// engine (engine/core/Engine.hpp includes this header).
#include <functional>
#include <type_traits>
#include <vector>

#include "engine/core/Assets.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"

namespace eng {

// Copies of live objects and templates, placed at the root of the active scene.
Ref<GameObject> Instantiate(const Ref<GameObject>& original);
Ref<GameObject> Instantiate(const Ref<GameObject>& original, Vector3 position, Quaternion rotation);
Ref<GameObject> Instantiate(const Ref<Template>& tmpl, Vector3 position, Quaternion rotation);
Ref<GameObject> Instantiate(const Ref<Template>& tmpl);
// The copy of a component: its whole object is copied, and the copy's matching component returned.
template <typename T>
requires std::is_base_of_v<Component, T> Ref<T> Instantiate(const Ref<T>& original, Vector3 position,
                                                            Quaternion rotation) {
  GameObject& g = original->gameObject();
  size_t index = 0;
  for (size_t i = 0; i < g.components().size(); ++i)
    if (g.components()[i].get() == original.Get()) index = i;
  Ref<GameObject> copy = Instantiate(original->gameObjectRef(), position, rotation);
  return Ref<T>(static_cast<T*>(copy->components()[index].get()));
}
template <typename T>
requires std::is_base_of_v<Component, T> Ref<T> Instantiate(const Ref<T>& original) {
  return Instantiate(original, original->transform().position(), original->transform().rotation());
}

// Calls `fn` for every active component of the current engine's loaded scenes, in the order of
// Engine::ForEachActiveComponent (return false to stop); raises InvalidOperationError when no
// engine exists.
void VisitActiveComponents(const std::function<bool(Component&)>& fn);

// What a visit of VisitActiveObjects asks for next.
enum class ObjectWalk {
  Descend, // go on with the object's children
  Skip,    // leave out the object's children
  Stop,    // end the walk
};
// Calls `fn` for every active object of the current engine's loaded scenes, in the order of
// Engine::ForEachActiveComponent (an object before its children), and lets it leave out whole
// subtrees. Raises InvalidOperationError when no engine exists.
void VisitActiveObjects(const std::function<ObjectWalk(GameObject&)>& fn);

namespace detail {
// The components of type T that `visit` (a walk like Engine::ForEachActiveComponent) reaches:
// all of them, or the first.
template <typename T, typename Visit>
std::vector<Ref<T>> AllOfType(Visit&& visit) {
  std::vector<Ref<T>> out;
  visit([&](Component& c) {
    if (auto* t = dynamic_cast<T*>(&c)) out.push_back(Ref<T>::FromParts(c.controlBlock(), t));
    return true;
  });
  return out;
}
template <typename T, typename Visit>
Ref<T> FirstOfType(Visit&& visit) {
  Ref<T> out;
  visit([&](Component& c) {
    if (auto* t = dynamic_cast<T*>(&c)) {
      out = Ref<T>::FromParts(c.controlBlock(), t);
      return false;
    }
    return true;
  });
  return out;
}
} // namespace detail

// The active components of type T of the loaded scenes, as Engine::FindObjectsOfType finds them.
template <typename T>
std::vector<Ref<T>> FindObjectsOfType() {
  return detail::AllOfType<T>(VisitActiveComponents);
}
template <typename T>
Ref<T> FindObjectOfType() {
  return detail::FirstOfType<T>(VisitActiveComponents);
}

} // namespace eng
