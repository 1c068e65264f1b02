#pragma once
// What the rest of engine/core (objects, components, the scene builder, assets, the scene
// manager and Time) needs of the engine beyond its public face. Not for game code, and not for
// the other engine parts beyond the few calls marked for them.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/EngineConfig.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Scene.hpp"

namespace eng {

class Component;
class Engine;
class GameObject;
class SceneData;

struct EngineInternal {
  static Engine* Running(); // Engine::Current()

  // Scenes.
  static SceneData* activeSceneData(const Engine& e);
  static SceneData* persistentScene(const Engine& e);                                  // also the renderer
  static SceneData* SceneByHandle(const Engine& e, int handle);                        // also navigation
  static const std::vector<std::unique_ptr<SceneData>>& LoadedScenes(const Engine& e); // also the renderer
  static void SetActiveSceneData(Engine& e, SceneData* s);
  static AsyncOperationPtr RequestLoad(Engine& e, std::string_view name, LoadSceneMode mode);
  static AsyncOperationPtr RequestUnload(Engine& e, SceneData* s);
  static SceneData& LoadSceneNow(Engine& e, std::string_view name, LoadSceneMode mode); // also benchmarks

  // Objects and their lifecycle.
  static void TreeChanged(Engine& e);
  static void ComponentMoved(Engine& e, Component& c);
  static void SubtreeMoved(Engine& e, GameObject& g);
  static void ComponentGone(Engine& e, Component& c);
  static uint64_t TreeVersion(const Engine& e); // also a benchmark
  static void QueueStart(Engine& e, Component& c);
  static void QueueDestroy(Engine& e, Object& o);
  static void DestroyNow(Engine& e, Object& o);
  static void ActivateTree(Engine& e, GameObject& root);
  static bool Walking(const Engine& e);

  // Assets and data objects, and the cache of loaded assets by path.
  static std::vector<std::unique_ptr<Object>>& LooseObjects(Engine& e);
  static std::unordered_map<std::string, Ref<Object>>& AssetCache(Engine& e);

  // The frame loop's clock, for Time.
  static FrameClock& Clock(Engine& e);

  // The frame loop's lists (fixed step, frame, late frame) as kept, and as a full walk of the
  // loaded scenes builds them (a test compares the two).
  static std::vector<std::vector<Component*>> DispatchLists(Engine& e, bool rebuilt);
};

} // namespace eng
