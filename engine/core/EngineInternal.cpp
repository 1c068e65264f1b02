/*
 * Passes calls from the rest of the core on to an engine given by reference, and keeps no state of
 * its own. Many functions forward to an Engine method; others hand out one of its fields or go
 * straight to its dispatch lists. DispatchLists alone does work here, building its result from the
 * kept lists or from tree walks.
 */
#include "engine/core/EngineInternal.hpp"

#include "engine/core/DispatchLists.hpp"
#include "engine/core/Engine.hpp"

namespace eng {

Engine* EngineInternal::Running() { return Engine::Current(); }

SceneData* EngineInternal::activeSceneData(const Engine& e) { return e.activeSceneData(); }

SceneData* EngineInternal::persistentScene(const Engine& e) { return e.persistentScene(); }

SceneData* EngineInternal::SceneByHandle(const Engine& e, int handle) { return e.SceneByHandle(handle); }

// This is the engine's own vector, so adding or removing a scene during a loop over it invalidates
// the loop's iterators.
const std::vector<std::unique_ptr<SceneData>>& EngineInternal::LoadedScenes(const Engine& e) { return e.scenes_; }

// Sets the pointer and makes no activation calls. While it is null, GameObject::Create puts new
// objects in the persistent scene.
void EngineInternal::SetActiveSceneData(Engine& e, SceneData* s) { e.active_ = s; }

AsyncOperationPtr EngineInternal::RequestLoad(Engine& e, std::string_view name, LoadSceneMode mode) {
  return e.RequestLoad(name, mode);
}

AsyncOperationPtr EngineInternal::RequestUnload(Engine& e, SceneData* s) { return e.RequestUnload(s); }

SceneData& EngineInternal::LoadSceneNow(Engine& e, std::string_view name, LoadSceneMode mode) { // also benchmarks
  return e.LoadSceneNow(name, mode);
}

void EngineInternal::TreeChanged(Engine& e) { e.TreeChanged(); }

// Callers change the component's state first: GameObject::MarkActive has set the active flag, and
// ReplaceTransform has cleared the old transform's owner, before the lists look at it.
void EngineInternal::ComponentMoved(Engine& e, Component& c) { e.dispatch_->ComponentMoved(c); }

void EngineInternal::SubtreeMoved(Engine& e, GameObject& g) { e.SubtreeMoved(g); }

void EngineInternal::ComponentGone(Engine& e, Component& c) { e.dispatch_->ComponentGone(c); }

uint64_t EngineInternal::TreeVersion(const Engine& e) { return e.treeVersion(); }

void EngineInternal::QueueStart(Engine& e, Component& c) { e.QueueStart(c); }

void EngineInternal::QueueDestroy(Engine& e, Object& o) { e.QueueDestroy(o); }

void EngineInternal::DestroyNow(Engine& e, Object& o) { e.DestroyNow(o); }

void EngineInternal::ActivateTree(Engine& e, GameObject& root) { e.ActivateTree(root); }

bool EngineInternal::Walking(const Engine& e) { return e.dispatch_->walking(); }

// The vector owns its objects, so erasing an entry deletes the object.
std::vector<std::unique_ptr<Object>>& EngineInternal::LooseObjects(Engine& e) { return e.loose_; }

std::unordered_map<std::string, Ref<Object>>& EngineInternal::AssetCache(Engine& e) { return e.assetCache_; }

FrameClock& EngineInternal::Clock(Engine& e) { return e.clock_; }

// Index 0 holds the fixed step, 1 the frame and 2 the late frame. The vectors belong to the caller
// but the component pointers in them don't keep anything alive.
std::vector<std::vector<Component*>> EngineInternal::DispatchLists(Engine& e, bool rebuilt) {
  std::vector<std::vector<Component*>> out;
  for (auto p : {DispatchPhase::FixedStep, DispatchPhase::Frame, DispatchPhase::LateFrame}) {
    if (!rebuilt) {
      out.push_back(e.dispatch_->List(p));
      continue;
    }
    // What a walk of the whole tree gives.
    std::vector<Component*>& list = out.emplace_back();
    // One walk per phase. `list` refers into `out`, which does not grow again until the walk is
    // over, so the reference stays valid.
    e.ForEachActiveComponent([&](Component& c) {
      if (DispatchLists::Takes(c, p)) list.push_back(&c);
      return true;
    });
  }
  return out;
}

} // namespace eng
