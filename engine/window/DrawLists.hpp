#pragma once
// What the scene renderer draws, kept from the drawables' own reports (DrawableEvents) instead of
// searches of the tree, and put in hierarchy order (the order FindObjectsOfType gives) when it is
// read. No GL: the renderer's bookkeeping, on its own.
#include <cstdint>
#include <vector>

#include "engine/core/DrawableEvents.hpp"
#include "engine/core/Object.hpp"

namespace eng {

class Camera;
class Component;
class GameObject;
class Light;
class MeshRenderer;
class ParticleSystem;
class SpriteRenderer;

class DrawLists {
public:
  struct Lists {
    std::vector<Ref<Camera>> cameras;
    std::vector<Ref<Light>> lights;
    std::vector<Ref<MeshRenderer>> meshes;
    std::vector<Ref<SpriteRenderer>> sprites;
    std::vector<Ref<ParticleSystem>> particles;
  };
  // The roots of the loaded scenes in walk order (each scene's roots in order, the scene of
  // objects kept across loads last): what the order of the lists follows.
  using SceneRoots = std::vector<const std::vector<GameObject*>*>;

  // A drawable became active and enabled (once in the list however often it says so) / stopped
  // being drawn / its object or one above it changed parent. Joining or moving only marks the
  // lists unordered: they are sorted once, when next read.
  void Join(Component& c, DrawableKind kind);
  void Leave(Component& c, DrawableKind kind);
  void Moved(Component& c);
  // Takes whatever drawables `c` is (the one search of a tree, when the lists start late).
  void Take(Component& c);

  // The lists in hierarchy order. An object kept across loads moves its tree to the end of the
  // order without a word to its components: a change in the last scene's root count sorts too.
  const Lists& Ordered(const SceneRoots& scenes);
  // The lists as they stand (ordered as of the last Ordered).
  const Lists& current() const { return lists_; }
  // The lists as they stand are in hierarchy order (taken from a walk of the tree).
  void Settled(const SceneRoots& scenes);

  // Times the lists were put back in hierarchy order.
  int64_t sorts() const { return sorts_; }

private:
  void Sort(const SceneRoots& scenes);
  Lists lists_;
  bool unordered_ = false;
  size_t lastSceneRoots_ = 0;
  int64_t sorts_ = 0;
};

} // namespace eng
