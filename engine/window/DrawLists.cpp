/*
 * Keeps one list per kind of drawable and sorts lazily. Join, Leave and Moved only edit the lists
 * or set a flag; Ordered then sorts at most once per read, however many reports came before it.
 * Sorting gives each component a path of integers from its scene down to its place on the object,
 * and compares those paths number by number.
 */
#include "engine/window/DrawLists.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "engine/anim/ParticleSystem.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/input/Camera.hpp"
#include "engine/mesh/MeshComponents.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/Sprite.hpp"

namespace eng {

namespace {
// Searches by address, so a component that reports twice keeps its one entry.
template <typename T>
void AddOnce(std::vector<Ref<T>>& list, T& c) {
  for (const Ref<T>& r : list)
    if (r.TryGet() == &c) return;
  list.emplace_back(&c);
}

template <typename T>
void RemoveFrom(std::vector<Ref<T>>& list, const Component& c) {
  // Order kept; entries that went dead without a word go too.
  std::erase_if(list, [&](const Ref<T>& r) { return !r.isAlive() || static_cast<const Component*>(r.Get()) == &c; });
}

// The tree walk's order as a key: scene (in load order, the kept-across-loads scene last), the
// root's place in it, the child index at each level down to the object, then a -1 (the object's
// own components come before its children's) and the component's place on the object.
void OrderKey(const Component& c, const std::unordered_map<const GameObject*, std::pair<int, int>>& roots,
              std::vector<int>& key) {
  key.clear();
  const GameObject& go = c.gameObject();
  const auto& comps = go.components();
  int ci = 0;
  while (ci < static_cast<int>(comps.size()) && comps[static_cast<size_t>(ci)].get() != &c) ++ci;
  // Built from the component upwards, then reversed. Component 3 on child 1 of root 2 in scene 0
  // pushes 3, -1, 1, 2, 0 and becomes 0, 2, 1, -1, 3. That object's first child has 0 where this
  // has -1, so its components sort after.
  key.push_back(ci);
  key.push_back(-1);
  const Transform* t = &go.transform();
  for (; t->parent(); t = t->parent()) key.push_back(t->siblingIndex());
  auto it = roots.find(&t->gameObject());
  key.push_back(it == roots.end() ? INT32_MAX : it->second.second);
  key.push_back(it == roots.end() ? INT32_MAX : it->second.first);
  std::reverse(key.begin(), key.end());
}

template <typename T>
void SortByKey(std::vector<Ref<T>>& list, const std::unordered_map<const GameObject*, std::pair<int, int>>& roots) {
  if (list.size() < 2) return;
  // Keys are worked out once per entry, not in each comparison, since each one costs a climb to
  // the root. Entries must be alive here, because OrderKey reads through them.
  std::vector<std::pair<std::vector<int>, Ref<T>>> keyed(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    OrderKey(*list[i], roots, keyed[i].first);
    keyed[i].second = std::move(list[i]);
  }
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < list.size(); ++i) list[i] = std::move(keyed[i].second);
}
} // namespace

// The casts are unchecked: `kind` must name the component's real type.
void DrawLists::Join(Component& c, DrawableKind kind) {
  switch (kind) {
  case DrawableKind::Camera:
    AddOnce(lists_.cameras, static_cast<Camera&>(c));
    break;
  case DrawableKind::Light:
    AddOnce(lists_.lights, static_cast<Light&>(c));
    break;
  case DrawableKind::Mesh:
    AddOnce(lists_.meshes, static_cast<MeshRenderer&>(c));
    break;
  case DrawableKind::Sprite:
    AddOnce(lists_.sprites, static_cast<SpriteRenderer&>(c));
    break;
  case DrawableKind::Particles:
    AddOnce(lists_.particles, static_cast<ParticleSystem&>(c));
    break;
  }
  unordered_ = true;
}

// Removal keeps the order of what remains, so no sort is asked for.
void DrawLists::Leave(Component& c, DrawableKind kind) {
  switch (kind) {
  case DrawableKind::Camera:
    RemoveFrom(lists_.cameras, c);
    break;
  case DrawableKind::Light:
    RemoveFrom(lists_.lights, c);
    break;
  case DrawableKind::Mesh:
    RemoveFrom(lists_.meshes, c);
    break;
  case DrawableKind::Sprite:
    RemoveFrom(lists_.sprites, c);
    break;
  case DrawableKind::Particles:
    RemoveFrom(lists_.particles, c);
    break;
  }
}

// A component that is not active needs no sort now; it sets the flag when it joins.
void DrawLists::Moved(Component& c) {
  if (c.isActiveAndEnabled()) unordered_ = true;
}

// Neither looks for duplicates nor marks the lists unordered: the caller must visit each component
// once, in tree order, and then call Settled.
void DrawLists::Take(Component& c) {
  if (!c.enabled()) return;
  if (auto* cam = dynamic_cast<Camera*>(&c)) lists_.cameras.emplace_back(cam);
  if (auto* l = dynamic_cast<Light*>(&c)) lists_.lights.emplace_back(l);
  if (auto* m = dynamic_cast<MeshRenderer*>(&c)) lists_.meshes.emplace_back(m);
  if (auto* s = dynamic_cast<SpriteRenderer*>(&c)) lists_.sprites.emplace_back(s);
  if (auto* p = dynamic_cast<ParticleSystem*>(&c)) lists_.particles.emplace_back(p);
}

const DrawLists::Lists& DrawLists::Ordered(const SceneRoots& scenes) {
  const size_t last = scenes.empty() ? 0 : scenes.back()->size();
  if (unordered_ || last != lastSceneRoots_) {
    lastSceneRoots_ = last;
    unordered_ = false;
    Sort(scenes);
  }
  return lists_;
}

// Storing the root count too keeps the next Ordered from seeing a change and sorting lists that
// are already in order.
void DrawLists::Settled(const SceneRoots& scenes) {
  lastSceneRoots_ = scenes.empty() ? 0 : scenes.back()->size();
  unordered_ = false;
}

void DrawLists::Sort(const SceneRoots& scenes) {
  ++sorts_;
  // Where each root of a listed component stands: its scene's place and its place in the scene.
  std::unordered_map<const GameObject*, std::pair<int, int>> roots;
  // Notes only the roots that matter, with a placeholder scene that sorts after the loaded ones;
  // the loop below fills in the real places.
  auto note = [&](const auto& list) {
    for (const auto& r : list) roots.emplace(&r->transform().root().gameObject(), std::pair<int, int>(INT32_MAX, 0));
  };
  note(lists_.cameras);
  note(lists_.lights);
  note(lists_.meshes);
  note(lists_.sprites);
  note(lists_.particles);
  for (size_t s = 0; s < scenes.size(); ++s)
    for (size_t i = 0; i < scenes[s]->size(); ++i)
      if (auto it = roots.find((*scenes[s])[i]); it != roots.end())
        it->second = {static_cast<int>(s), static_cast<int>(i)};
  SortByKey(lists_.cameras, roots);
  SortByKey(lists_.lights, roots);
  SortByKey(lists_.meshes, roots);
  SortByKey(lists_.sprites, roots);
  SortByKey(lists_.particles, roots);
}

} // namespace eng
