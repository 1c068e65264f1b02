#pragma once
// What the rest of engine/core (objects, components, the scene builder, assets, the scene
// manager and Time) needs of the engine beyond its public face. Not for game code, and not for
// the other engine parts beyond the few calls marked for them.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.hpp"

namespace eng {

struct EngineInternal {
  // Scenes.
  static SceneData* activeSceneData(const Engine& e) { return e.activeSceneData(); }
  static SceneData* persistentScene(const Engine& e) { return e.persistentScene(); }               // also the renderer
  static SceneData* SceneByHandle(const Engine& e, int handle) { return e.SceneByHandle(handle); } // also navigation
  static const std::vector<std::unique_ptr<SceneData>>& LoadedScenes(const Engine& e) {
    return e.scenes_;
  } // also the renderer
  static void SetActiveSceneData(Engine& e, SceneData* s) { e.active_ = s; }
  static AsyncOperationPtr RequestLoad(Engine& e, std::string_view name, LoadSceneMode mode) {
    return e.RequestLoad(name, mode);
  }
  static AsyncOperationPtr RequestUnload(Engine& e, SceneData* s) { return e.RequestUnload(s); }
  static SceneData& LoadSceneNow(Engine& e, std::string_view name, LoadSceneMode mode) { // also benchmarks
    return e.LoadSceneNow(name, mode);
  }

  // Objects and their lifecycle.
  static void TreeChanged(Engine& e) { e.TreeChanged(); }
  static void AddRoot(SceneData& s, GameObject& g) { Engine::AddRoot(s, g); }
  static void ComponentMoved(Engine& e, Component& c) { e.ComponentMoved(c); }
  static void SubtreeMoved(Engine& e, GameObject& g) { e.SubtreeMoved(g); }
  static void ComponentGone(Engine& e, Component& c) { e.ComponentGone(c); }
  static uint64_t TreeVersion(const Engine& e) { return e.treeVersion(); } // also a benchmark
  static void QueueStart(Engine& e, Component& c) { e.QueueStart(c); }
  static void QueueDestroy(Engine& e, Object& o) { e.QueueDestroy(o); }
  static void DestroyNow(Engine& e, Object& o) { e.DestroyNow(o); }
  static void ActivateTree(Engine& e, GameObject& root) { e.ActivateTree(root); }
  static bool Walking(const Engine& e) { return e.walking_ > 0; }

  // Assets and data objects, and the cache of loaded assets by path.
  static std::vector<std::unique_ptr<Object>>& LooseObjects(Engine& e) { return e.loose_; }
  static std::unordered_map<std::string, Ref<Object>>& AssetCache(Engine& e) { return e.assetCache_; }

  // The frame loop's clock, for Time.
  static Engine::Clock& Clock(Engine& e) { return e.clock_; }

  // The frame loop's lists (fixed step, frame, late frame) as kept, and as a full walk of the
  // loaded scenes builds them (a test compares the two).
  static std::vector<std::vector<Component*>> DispatchLists(Engine& e, bool rebuilt) {
    std::vector<std::vector<Component*>> out;
    for (auto p : {Engine::DispatchPhase::FixedStep, Engine::DispatchPhase::Frame, Engine::DispatchPhase::LateFrame})
      out.push_back(rebuilt ? e.RebuiltDispatchList(p) : e.DispatchList(p));
    return out;
  }
};

} // namespace eng
