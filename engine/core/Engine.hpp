#pragma once
// The engine: scenes, objects, the frame loop and the subsystems that hang off it.
//
// One frame (Engine::Step) runs these phases, top to bottom:
//   1. time        frame time advances (fixed in headless runs: 1/60 s by default)
//   2. input       systems turn window and scripted input into events (pointer handlers run here)
//   3. fixed steps 0..n physics steps of 1/50 s from an accumulator: OnFixedStep of components,
//                  then each system's fixed step (physics simulates and delivers contacts)
//   4. frame       OnFrame of every active, enabled, started component; then systems (navigation)
//   5. async       finished scene loads/unloads are carried out; web requests polled; waiting
//                  tasks resume
//   6. late frame  OnLateFrame of components; then systems
//   7. draw        systems draw (nothing in headless runs without a renderer)
//   8. end         objects destroyed during the frame are carried out
// Components created during a frame get OnStart before their first per-frame call: pending
// starts run before phases 3, 4 and 6.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Assets.hpp"
#include "engine/core/Coroutine.hpp"
#include "engine/core/EngineConfig.hpp"
#include "engine/core/EngineSystem.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Registry.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneData.hpp"
#include "engine/core/SceneQueries.hpp"

namespace eng {

class Component;
class DispatchLists;
class SceneQueue;
class SceneData;
class ServiceSet;
struct ProjectSettings;

class Engine {
public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Get();     // raises InvalidOperationError when no engine exists
  static Engine* Current(); // null when none exists

  const EngineConfig& config() const { return config_; }
  // The state behind the static calls (Log, Prefs, Screen, Random, ...): see Services.hpp.
  ServiceSet& services() { return *services_; }
  const ProjectSettings& settings() const { return *settings_; }

  // Runs one frame; with a real clock, `dt` is the measured frame time (0: the configured one).
  void Step(float dt = 0);
  void RunFrames(int n);
  // Runs frames until `done` returns true or `maxFrames` have run; returns whether it did.
  bool RunUntil(const std::function<bool()>& done, int maxFrames);
  void RequestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }

  // Application events, passed to every component of the loaded scenes.
  void SetPaused(bool paused);
  void SetFocused(bool focused);

  // Subsystems: those of the table the engine was made with (EngineConfig::systems, or the
  // program's standard one), all made with the engine. System raises InvalidOperationError for a
  // type the table does not list; FindSystem gives null.
  template <typename T>
  T& System() {
    auto it = systemsByType_.find(typeid(T));
    if (it == systemsByType_.end()) MissingSystem(typeid(T));
    return *static_cast<T*>(it->second);
  }
  template <typename T>
  T* FindSystem() {
    auto it = systemsByType_.find(typeid(T));
    return it == systemsByType_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // The table the systems were made from, in the order they run.
  const SystemTable& systemTable() const { return systemTable_; }

  // Start-up hooks run once per engine, after the engine is up and before the first scene loads.
  // Hooks are added like component types: before any engine for the whole program (each engine
  // starts with them), or while an engine runs for that engine only.
  static void AddStartupHook(std::function<void()> hook);
  void RunStartupHooks(); // once per engine; later calls do nothing

  // Coroutines waiting for the async phase.
  // Resumes in this frame's async phase (or the one `frames` later).
  void ScheduleResume(std::coroutine_handle<> h, int frames = 0);
  void ScheduleCall(std::function<void()> fn, int frames = 0);
  bool shuttingDown() const { return shuttingDown_; }

  // Queries over the loaded scenes, in a stable order: loaded scenes in load order, then the
  // scene of objects kept across loads; within a scene, root order, depth first; within an
  // object, component order. Only objects active in the hierarchy are visited.
  void ForEachActiveComponent(const std::function<bool(Component&)>& fn); // return false to stop
  template <typename T>
  std::vector<Ref<T>> FindObjectsOfType() {
    return detail::AllOfType<T>([this](const auto& fn) { ForEachActiveComponent(fn); });
  }
  template <typename T>
  Ref<T> FindObjectOfType() {
    return detail::FirstOfType<T>([this](const auto& fn) { ForEachActiveComponent(fn); });
  }
  GameObject* FindGameObject(std::string_view name); // first active object of that name

  // Scenes and templates given as text instead of files (tests, tools). The scene joins the
  // build list; the file name in messages is "<name>.json".
  void AddInlineScene(const std::string& name, const std::string& json);
  void AddInlineTemplate(const std::string& name, const std::string& json);
  const Json* InlineTemplate(const std::string& name) const;

  // Time as the frame loop keeps it (read through eng::Time; written only by the loop).
  using Clock = FrameClock;
  const Clock& clock = clock_;

  // Components placed in, moved in or taken out of the frame loop's lists so far (each change
  // costs one such update, whatever the size of the scenes).
  int64_t dispatchUpdates() const;

private:
  // The scene builder, objects, assets and the scene manager reach the rest through
  // EngineInternal (engine/core/EngineInternal.hpp).
  friend struct EngineInternal;

  SceneData* activeSceneData() const;
  SceneData* persistentScene() const { return persistent_.get(); }
  SceneData* SceneByHandle(int handle) const;
  // Objects or components were added, removed, moved or switched on or off: grows with every such
  // change, for systems that keep lists of components found in the tree.
  void TreeChanged() { ++treeVersion_; }
  uint64_t treeVersion() const { return treeVersion_; }
  // The frame loop's lists follow the tree (see DispatchLists); a move of objects is also a
  // change of the tree.
  void SubtreeMoved(GameObject& g);
  void QueueStart(Component& c);
  void QueueDestroy(Object& o);
  void DestroyNow(Object& o);
  void ActivateTree(GameObject& root); // creation/enable calls for a new active tree
  AsyncOperationPtr RequestLoad(std::string_view name, LoadSceneMode mode);
  AsyncOperationPtr RequestUnload(SceneData* scene);
  SceneData& LoadSceneNow(std::string_view name, LoadSceneMode mode);

  void MakeSystems();
  [[noreturn]] void MissingSystem(const std::type_info& t) const;
  void RunStarts();
  void EndOfFrame();
  void UnloadSceneNow(SceneData* s);
  void DestroyTree(GameObject& g, bool detach);
  void Shutdown();

  // First, so that it goes last: what is destroyed with the engine may still log.
  std::unique_ptr<ServiceSet> services_;
  EngineConfig config_;
  bool backlogDropReported_ = false; // the fixed-step backlog was dropped and the log said so
  std::unique_ptr<ProjectSettings> settings_;
  std::vector<std::unique_ptr<SceneData>> scenes_;
  std::unique_ptr<SceneData> persistent_;
  SceneData* active_ = nullptr;
  int nextSceneHandle_ = 1;
  std::vector<std::unique_ptr<Object>> loose_; // assets and data objects
  std::unordered_map<std::string, Ref<Object>> assetCache_;
  SystemTable systemTable_;
  std::vector<std::unique_ptr<EngineSystem>> systems_; // in the table's order
  std::unordered_map<std::type_index, EngineSystem*> systemsByType_;

  std::unordered_map<std::string, Json> sceneDocs_; // parsed scene files
  std::unordered_map<std::string, Json> inlineTemplates_;
  std::unordered_set<std::string> inlineScenes_;
  std::vector<Ref<Component>> pendingStarts_;

  Clock clock_;
  std::unique_ptr<DispatchLists> dispatch_; // the frame loop's lists
  std::unique_ptr<SceneQueue> queue_;       // scene operations, waiting tasks, destroys
  uint64_t treeVersion_ = 1;
  bool quit_ = false;
  bool shuttingDown_ = false;
  bool paused_ = false;
  bool focused_ = true;
};

} // namespace eng
