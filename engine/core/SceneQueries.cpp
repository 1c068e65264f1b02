/*
 * Walks the object trees of the loaded scenes and makes copies of objects. Searches share one
 * depth-first walk that ends as soon as its callback returns false. The Instantiate overloads that
 * take a template or no pose work out the missing arguments and end in the one that clones; that
 * one names the copy and hands it to PlaceCopy to be posed, listed as a root and activated.
 */
#include "engine/core/SceneQueries.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/EngineInternal.hpp"
#include "engine/core/SceneData.hpp"
#include "engine/core/Transform.hpp"

namespace eng {

// ---- searches

void Engine::ForEachActiveComponent(const std::function<bool(Component&)>& fn) {
  // Shared by all the nested loops, so a false from `fn` ends the walk at every depth.
  bool go = true;
  std::function<void(GameObject&)> visit = [&](GameObject& g) {
    // An inactive object cuts off its whole subtree.
    if (!go || !g.activeInHierarchy()) return;
    for (size_t i = 0; go && i < g.components().size(); ++i) go = fn(*g.components()[i]);
    for (size_t i = 0; go && i < g.transform().children().size(); ++i) visit(g.transform().children()[i]->gameObject());
  };
  for (size_t s = 0; go && s < scenes_.size(); ++s)
    for (size_t r = 0; go && r < scenes_[s]->roots.size(); ++r) visit(*scenes_[s]->roots[r]);
  for (size_t r = 0; go && r < persistent_->roots.size(); ++r) visit(*persistent_->roots[r]);
}

GameObject* Engine::FindGameObject(std::string_view name) {
  GameObject* found = nullptr;
  ForEachActiveComponent([&](Component& c) {
    // Testing only the Transform compares each object's name once, however many components it has.
    if (dynamic_cast<Transform*>(&c) && c.gameObject().name() == name) {
      found = &c.gameObject();
      return false;
    }
    return true;
  });
  return found;
}

void VisitActiveComponents(const std::function<bool(Component&)>& fn) { Engine::Get().ForEachActiveComponent(fn); }

// ---- copies

namespace {
Ref<GameObject> PlaceCopy(GameObject* copy, Vector3 position, Quaternion rotation) {
  Engine& e = Engine::Get();
  SceneData* s =
      EngineInternal::activeSceneData(e) ? EngineInternal::activeSceneData(e) : EngineInternal::persistentScene(e);
  // Pose and root entry are set before ActivateTree, so what activation runs finds the copy in its
  // place. A root has no parent, so its local pose is its world pose.
  copy->transform().SetLocalPosition(position);
  copy->transform().SetLocalRotation(rotation);
  if (s) s->AddRoot(copy);
  EngineInternal::TreeChanged(e);
  Ref<GameObject> ref(copy);
  EngineInternal::ActivateTree(e, *copy);
  return ref;
}
} // namespace

Ref<GameObject> Instantiate(const Ref<GameObject>& original, Vector3 position, Quaternion rotation) {
  GameObject& src = *original;
  Engine& e = Engine::Get();
  GameObject* copy = SceneBuilder::Clone(src, EngineInternal::activeSceneData(e) ? EngineInternal::activeSceneData(e)
                                                                                 : EngineInternal::persistentScene(e));
  copy->SetName(src.name() + "(Clone)");
  return PlaceCopy(copy, position, rotation);
}

Ref<GameObject> Instantiate(const Ref<GameObject>& original) {
  // The copy does not go under the original's parent, so it takes the world pose.
  return Instantiate(original, original->transform().position(), original->transform().rotation());
}

Ref<GameObject> Instantiate(const Ref<Template>& tmpl, Vector3 position, Quaternion rotation) {
  return Instantiate(tmpl->rootRef(), position, rotation);
}

Ref<GameObject> Instantiate(const Ref<Template>& tmpl) {
  GameObject& root = tmpl->root();
  return Instantiate(tmpl->rootRef(), root.transform().localPosition(), root.transform().localRotation());
}

} // namespace eng
