#include "engine/core/GameObject.hpp"

#include <algorithm>

#include "engine/core/Engine.hpp"
#include "engine/core/EngineInternal.hpp"
#include "engine/core/Lifecycle.hpp"
#include "engine/core/SceneData.hpp"

namespace eng {

GameObject::GameObject(std::string name, SceneData* scene) : scene_(scene) {
  SetName(std::move(name));
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  t->owner_ = this;
  t->SetName(this->name());
  t->orderSeq_ = ++lastComponentSeq_;
  ComponentCalls::PresetSkips(*t);
  components_.push_back(std::move(t));
}

GameObject::~GameObject() {
  // Children first, then components in reverse order; the engine has already made the calls.
  std::vector<Transform*> kids = transform_->children_;
  transform_->children_.clear();
  for (Transform* k : kids) {
    k->parent_ = nullptr;
    delete &k->gameObject();
  }
  while (!components_.empty()) components_.pop_back();
}

Ref<GameObject> GameObject::Create(std::string name) {
  Engine& e = Engine::Get();
  // With no scene loaded yet, the object lives with the objects kept across loads, so that it
  // is still found and receives its calls.
  SceneData* s =
      EngineInternal::activeSceneData(e) ? EngineInternal::activeSceneData(e) : EngineInternal::persistentScene(e);
  auto* g = new GameObject(std::move(name), s);
  if (s) s->AddRoot(g);
  EngineInternal::TreeChanged(e); // its Transform takes no steps: nothing for the frame loop's lists
  g->RefreshActive(s != nullptr);
  return Ref<GameObject>(g);
}

Scene GameObject::scene() const { return scene_ ? scene_->handleValue() : Scene{}; }

void GameObject::SetTag(std::string_view tag) {
  Engine* e = Engine::Current();
  if (e && !e->settings().KnowsTag(tag))
    throw ArgumentError("Tag: " + std::string(tag) + " is not defined in the project settings");
  tag_ = std::string(tag);
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) throw ArgumentOutOfRangeError("layer must be 0 to 31");
  layer_ = layer;
}

void GameObject::Walk(const std::function<void(GameObject&)>& fn) {
  fn(*this);
  // Copy: fn may re-parent.
  std::vector<Transform*> kids = transform_->children_;
  for (Transform* k : kids) k->gameObject().Walk(fn);
}

Component& GameObject::Attach(std::unique_ptr<Component> c) {
  if (auto* t = dynamic_cast<Transform*>(c.get())) {
    c.release();
    return ReplaceTransform(std::unique_ptr<Transform>(t));
  }
  Component& ref = *c;
  c->owner_ = this;
  c->SetName(name());
  c->orderSeq_ = ++lastComponentSeq_;
  components_.push_back(std::move(c));
  ComponentCalls::PresetSkips(ref);
  if (Engine* e = Engine::Current()) {
    EngineInternal::TreeChanged(*e);
    if (activeInHierarchy_) EngineInternal::ComponentMoved(*e, ref);
  }
  if (activeInHierarchy_) {
    LifecycleCreate(ref);
    LifecycleEnable(ref);
  }
  return ref;
}

// A specialised transform (a user-interface RectTransform) takes the place of the plain one that
// every object starts with: it keeps the position, the parent and the children, and handles to
// the plain one go dead. An object holds one specialised transform at most.
Component& GameObject::ReplaceTransform(std::unique_ptr<Transform> t) {
  Transform* old = transform_;
  if (typeid(*old) != typeid(Transform))
    throw InvalidOperationError("'" + name() + "' already has a " + old->TypeName());
  Transform& nt = *t;
  nt.owner_ = this;
  nt.SetName(name());
  nt.orderSeq_ = old->orderSeq_; // in the old one's place
  nt.localPosition_ = old->localPosition_;
  nt.localRotation_ = old->localRotation_;
  nt.localScale_ = old->localScale_;
  nt.parent_ = old->parent_;
  if (nt.parent_) std::replace(nt.parent_->children_.begin(), nt.parent_->children_.end(), old, &nt);
  nt.children_ = std::move(old->children_);
  old->children_.clear();
  old->parent_ = nullptr;
  for (Transform* k : nt.children_) k->parent_ = &nt;
  auto it = std::find_if(components_.begin(), components_.end(), [&](auto& p) { return p.get() == old; });
  // Kept in memory until the object goes (the frame loop may be walking a list that holds it),
  // but detached and dead to every handle.
  it->release();
  retiredTransform_.reset(old);
  old->owner_ = nullptr;
  old->cb_->obj = nullptr;
  *it = std::move(t);
  transform_ = &nt;
  nt.watcher_ = old->watcher_;
  old->watcher_ = nullptr;
  nt.Changed();
  if (Engine* e = Engine::Current()) {
    EngineInternal::TreeChanged(*e);
    EngineInternal::ComponentMoved(*e, *old); // out first: the new one takes its place in the order
    if (activeInHierarchy_) EngineInternal::ComponentMoved(*e, nt);
  }
  if (activeInHierarchy_) LifecycleCreate(nt);
  return nt;
}

void GameObject::RemoveComponent(Component* c) {
  // The component leaves the frame loop's lists as it is destroyed.
  auto it = std::find_if(components_.begin(), components_.end(), [&](auto& p) { return p.get() == c; });
  if (it != components_.end()) components_.erase(it);
  if (Engine* e = Engine::Current()) EngineInternal::TreeChanged(*e);
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  if (Engine* e = Engine::Current()) EngineInternal::TreeChanged(*e); // the frame loop's lists follow in MarkActive
  Transform* p = transform_->parent_;
  bool parentActive = p ? p->gameObject().activeInHierarchy_ : (scene_ != nullptr);
  RefreshActive(parentActive);
}

// Recomputes the active-in-hierarchy state of this subtree and makes the enable/disable calls.
// Objects that become active are all marked first and called second, so that a creation step
// already finds the rest of the new tree active (as a scene's objects are, while it loads).
void GameObject::RefreshActive(bool parentActive) {
  std::vector<GameObject*> woke;
  std::vector<GameObject*> slept;
  MarkActive(parentActive, woke, slept);
  RunActivationCalls(woke, slept);
}

void GameObject::ActivateRoots(const std::vector<GameObject*>& roots) {
  std::vector<GameObject*> woke;
  std::vector<GameObject*> slept;
  for (GameObject* r : roots) r->MarkActive(r->scene_ != nullptr, woke, slept);
  RunActivationCalls(woke, slept);
}

void GameObject::RunActivationCalls(const std::vector<GameObject*>& woke, const std::vector<GameObject*>& slept) {
  for (GameObject* g : slept)
    for (size_t i = 0; i < g->components_.size(); ++i) LifecycleDisable(*g->components_[i]);
  // The same frame may destroy objects of the list: hold them by handle.
  std::vector<Ref<GameObject>> handles(woke.begin(), woke.end());
  for (auto& h : handles) {
    GameObject* g = h.TryGet();
    for (size_t i = 0; g && i < g->components_.size(); ++i) {
      if (!g->activeInHierarchy_) break; // a creation step switched it off again
      Component* c = g->components_[i].get();
      LifecycleCreate(*c);
      if (!h.isAlive() || !g->activeInHierarchy_) break;
      LifecycleEnable(*c);
    }
  }
}

void GameObject::MarkActive(bool parentActive, std::vector<GameObject*>& woke, std::vector<GameObject*>& slept) {
  bool now = parentActive && activeSelf_ && scene_ != nullptr;
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    (now ? woke : slept).push_back(this);
    if (Engine* e = Engine::Current())
      for (auto& c : components_) EngineInternal::ComponentMoved(*e, *c);
  } else if (!now) {
    return; // an inactive subtree stays inactive below
  }
  for (Transform* k : transform_->children_) k->gameObject().MarkActive(now, woke, slept);
}

void GameObject::DontDestroyOnLoad(GameObject& obj) {
  Engine& e = Engine::Get();
  GameObject& root = obj.transform().root().gameObject();
  SceneData* target = EngineInternal::persistentScene(e);
  if (root.scene_ == target || root.scene_ == nullptr) return;
  root.scene_->RemoveRoot(&root);
  target->AddRoot(&root);
  root.Walk([&](GameObject& g) { g.scene_ = target; });
  EngineInternal::SubtreeMoved(e, root);
}

} // namespace eng
