#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a transform and components.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Disposable.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Transform.hpp"

namespace eng {

class SceneData;

class GameObject final : public Object {
public:
  // A new object at the root of the active scene.
  static Ref<GameObject> Create(std::string name = "GameObject");
  ~GameObject() override;

  Transform& transform() { return *transform_; }
  const Transform& transform() const { return *transform_; }

  const std::string& tag() const { return tag_; }
  // Only tags known to the project settings are accepted; others raise ArgumentError.
  void SetTag(std::string_view tag);
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool value);

  // The scene the object belongs to (invalid for template prototypes).
  Scene scene() const;
  bool isPrototype() const { return scene_ == nullptr; }

  template <typename T, typename... A>
  Ref<T> AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return Ref<T>(raw);
  }
  Component& AddComponentRaw(std::unique_ptr<Component> c) { return Attach(std::move(c)); }

  template <typename T>
  Ref<T> GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return Ref<T>::FromParts(c->controlBlock(), t);
    return {};
  }
  template <typename T>
  std::vector<Ref<T>> GetComponents() const {
    std::vector<Ref<T>> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(Ref<T>::FromParts(c->controlBlock(), t));
    return out;
  }
  // This object, then its children depth first.
  template <typename T>
  std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const;
  template <typename T>
  Ref<T> GetComponentInChildren(bool includeInactive = false) const {
    auto all = GetComponentsInChildren<T>(includeInactive);
    return all.empty() ? Ref<T>() : all.front();
  }
  // This object, then its ancestors.
  template <typename T>
  Ref<T> GetComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Keeps the object (a root object; otherwise its root) alive across scene loads and unloads.
  static void DontDestroyOnLoad(GameObject& obj);

  // Assets that live and die with this object (a material copy, a generated mesh).
  void AdoptAsset(const Ref<Object>& asset) { ownedAssets_.push_back(asset); }
  // Ends `d` when this object is destroyed.
  void AddDisposable(DisposablePtr d) { disposables_.push_back(std::move(d)); }

  // Visits this object and its descendants, depth first.
  void Walk(const std::function<void(GameObject&)>& fn);

private:
  friend class Engine;
  friend class DispatchLists;
  friend class SceneData;
  friend class Transform;
  friend class SceneBuilder;
  friend class Component;
  explicit GameObject(std::string name, SceneData* scene);
  Component& Attach(std::unique_ptr<Component> c);
  Component& ReplaceTransform(std::unique_ptr<Transform> t);
  void RefreshActive(bool parentActive);
  static void ActivateRoots(const std::vector<GameObject*>& roots);
  static void RunActivationCalls(const std::vector<GameObject*>& woke, const std::vector<GameObject*>& slept);
  void MarkActive(bool parentActive, std::vector<GameObject*>& woke, std::vector<GameObject*>& slept);
  void RemoveComponent(Component* c);

  Transform* transform_ = nullptr;
  std::unique_ptr<Transform> retiredTransform_; // replaced plain transform; the frame loop may still list it
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<Ref<Object>> ownedAssets_;
  std::vector<DisposablePtr> disposables_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  SceneData* scene_ = nullptr;
  // Order among siblings (or the scene's roots): each object that joins a list of children or
  // roots gets the next number of that list, so that larger numbers stand later. The frame loop
  // orders its lists by these.
  uint64_t siblingSeq_ = 0;
  uint64_t lastChildSeq_ = 0;
  uint32_t lastComponentSeq_ = 0;
};

template <typename T>
Ref<T> Component::GetComponent() const {
  return gameObject().GetComponent<T>();
}
template <typename T>
std::vector<Ref<T>> Component::GetComponents() const {
  return gameObject().GetComponents<T>();
}

template <typename T>
std::vector<Ref<T>> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<Ref<T>> out;
  std::function<void(const GameObject&)> visit = [&](const GameObject& g) {
    if (!includeInactive && !g.activeInHierarchy() && !g.isPrototype()) return;
    for (auto& c : g.components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(Ref<T>::FromParts(c->controlBlock(), t));
    for (Transform* ch : g.transform().children()) visit(ch->gameObject());
  };
  visit(*this);
  return out;
}

template <typename T>
Ref<T> GameObject::GetComponentInParent() const {
  for (const Transform* t = &transform(); t; t = t->parent())
    if (auto r = t->gameObject().GetComponent<T>(); !r.isNull()) return r;
  return {};
}

} // namespace eng
