/*
 * Runs the one engine of the process: its construction, its frames and its teardown. Step is the
 * hub. It advances the clock, then alternates between walks of the dispatch lists, which call the
 * components, and loops over the systems. Whatever a component asks for meanwhile (starts, scene
 * changes, resumes, destroys) waits in pendingStarts_ or the scene queue and is carried out
 * between walks, because a walk must not have objects deleted under it. Loading, unloading and
 * destroying all report through TreeChanged, and unloading, shutdown and DestroyNow share
 * DestroyTree as the way to delete scene objects.
 */
#include "engine/core/Engine.hpp"

#include <algorithm>
#include <filesystem>

#include "engine/core/DispatchLists.hpp"
#include "engine/core/EngineInternal.hpp"
#include "engine/core/Lifecycle.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/RunningEngine.hpp"
#include "engine/core/SceneData.hpp"
#include "engine/core/SceneQueue.hpp"
#include "engine/core/Services.hpp"
#include "engine/core/Time.hpp"

namespace eng {
namespace {
// Set as soon as the engine has its services and cleared after Shutdown, so systems and components
// can use Get while they are being made and while they are taken down.
Engine* g_engine = nullptr;

// Hooks are added as part of registering a module's types and, like the types, a new engine
// starts with the process's; whether they ran belongs to each engine.
struct StartupHookList {
  std::vector<std::function<void()>> hooks;
};
std::vector<std::function<void()>>& StartupHooks() { return InheritedService<StartupHookList>().hooks; }
struct StartupState {
  bool ran = false;
};

// Bounds of the loops: a long frame must not stall the next ones too, and a start may queue
// further starts (far above what a sane frame needs; it stops a loop that never ends).
constexpr int kMaxFixedSteps = 8;   // per frame: a long frame must not stall the next ones too
// Starts still waiting after the last round stay in pendingStarts_ for the next RunStarts.
constexpr int kMaxStartRounds = 64; // rounds of starts queued by starts, per call

// A subsystem's phase that fails is logged with the subsystem's name; the frame goes on.
template <typename F>
void RunSystem(EngineSystem& s, const char* phase, F&& f) {
  // Caught per system and phase: the next system still gets this phase, and the failing one still
  // gets its later phases. Something thrown that is not a std::exception passes through.
  try {
    f();
  } catch (const EngineError& e) {
    Log::Error(std::string(e.kind()) + ": " + e.what() + "\n  in " + detail::TypeNameOf(typeid(s)) + "." + phase);
  } catch (const std::exception& e) {
    Log::Error(std::string("Error: ") + e.what() + "\n  in " + detail::TypeNameOf(typeid(s)) + "." + phase);
  }
}

void LogError(const std::string& what, const std::exception& e) {
  if (auto* ee = dynamic_cast<const EngineError*>(&e))
    Log::Error(std::string(ee->kind()) + ": " + e.what() + "\n  in " + what);
  else
    Log::Error(std::string("Error: ") + e.what() + "\n  in " + what);
}
} // namespace

Engine& Engine::Get() {
  if (!g_engine) throw InvalidOperationError("no engine is running");
  return *g_engine;
}
Engine* Engine::Current() { return g_engine; }

ServiceSet& ServiceSet::Process() {
  static auto* set = new ServiceSet(); // never destroyed: serves until the process ends
  return *set;
}
// The constructor makes services_ before it sets g_engine, so an engine found here has its set.
ServiceSet& ServiceSet::Current() { return g_engine ? g_engine->services() : Process(); }
bool ServiceSet::engineRunning() { return g_engine != nullptr; }
// Emptied from the back so that what was appended last goes first; the vector's own destructor
// promises no such order.
ServiceSet::~ServiceSet() {
  while (!made_.empty()) made_.pop_back();
}

Engine::Engine(EngineConfig config)
    : config_(std::move(config)), dispatch_(std::make_unique<DispatchLists>()), queue_(std::make_unique<SceneQueue>()) {
  // Checked before g_engine is touched, so a refused second engine leaves the running one as it
  // was.
  if (g_engine) throw InvalidOperationError("only one engine can run at a time");
  services_ = std::make_unique<ServiceSet>();
  g_engine = this;
  try {
    Log::SetConsole(config_.consoleLog);
    std::string projectFile = Assets::PathOf("project.json");
    settings_ = std::make_unique<ProjectSettings>(
        std::filesystem::exists(projectFile) ? ProjectSettings::Load(projectFile) : ProjectSettings::Defaults());
    Random::InitState(config_.seed);
    persistent_ = std::make_unique<SceneData>();
    // Loaded scenes count up from 1 and 0 means no scene, so -1 clashes with neither. This scene
    // is not in scenes_ either: SceneByHandle does not find it, and a Single load leaves it alone.
    persistent_->handle = -1;
    persistent_->name = "DontDestroyOnLoad";
    persistent_->loaded = true;
    persistent_->persistent = true;
    MakeSystems();
  } catch (...) {
    // Nothing of a half-made engine stays running: what was made is taken down.
    if (persistent_) Shutdown();
    // A constructor that throws gets no destructor call, so the pointer must be cleared here or it
    // would dangle and block the next engine. Shutdown is skipped when persistent_ is null because
    // it reads that scene's roots; no system or scene exists by then.
    g_engine = nullptr;
    throw;
  }
}

// Each system is entered in the map before the next is made, so a factory can find the systems
// ahead of it in the table but not those after it.
void Engine::MakeSystems() {
  systemTable_ = config_.systems.empty() ? SystemTable::Standard() : config_.systems;
  for (const SystemTable::Slot& slot : systemTable_.slots()) {
    std::unique_ptr<EngineSystem> s;
    try {
      s = slot.make(*this);
    } catch (const std::exception& e) {
      throw InvalidOperationError("system '" + slot.name + "' could not be made: " + e.what());
    }
    if (!s) throw InvalidOperationError("system '" + slot.name + "' could not be made: its factory gave none");
    // The key is the slot's declared type, and System<T> casts on the strength of it, so it must
    // match what the factory makes. If two slots have the same type both run, but lookups give the
    // later one.
    systemsByType_[std::type_index(*slot.type)] = s.get();
    systems_.push_back(std::move(s));
  }
}

void Engine::MissingSystem(const std::type_info& t) const {
  throw InvalidOperationError("this engine has no " + detail::TypeNameOf(t) + ": its system table is [" +
                              systemTable_.Describe() + "]");
}

Engine::~Engine() {
  Shutdown();
  dispatch_.reset(); // every scene object is gone, and with it every entry
  g_engine = nullptr;
}

// The order matters: systems are told first but stay allocated until the end, since unloading
// scenes still calls them and components may reach them while being destroyed. They are then freed
// in reverse of the table, so a system goes before those it could find when it was made.
void Engine::Shutdown() {
  shuttingDown_ = true;
  for (auto& s : systems_) {
    try {
      s->Shutdown();
    } catch (const std::exception& e) {
      LogError("system shutdown", e);
    }
  }
  // Fail what is pending, and let every waiting task unwind.
  queue_->FailAndUnwind();
  EndOfFrame();
  while (!scenes_.empty()) UnloadSceneNow(scenes_.back().get());
  // Walks a copy, because DestroyTree takes each root out of persistent_->roots.
  for (GameObject* g : std::vector<GameObject*>(persistent_->roots)) DestroyTree(*g, true);
  // Carries out the destroys that were queued by the teardown calls above.
  EndOfFrame();
  while (!loose_.empty()) {
    // Taken off the list before its callback runs, so the callback may change loose_; objects
    // added meanwhile are met by the loop too.
    std::unique_ptr<Object> o = std::move(loose_.back());
    loose_.pop_back();
    o->OnObjectDestroy();
  }
  assetCache_.clear();
  while (!systems_.empty()) systems_.pop_back();
  systemsByType_.clear();
}

void Engine::AddStartupHook(std::function<void()> hook) { StartupHooks().push_back(std::move(hook)); }

void Engine::RunStartupHooks() {
  StartupState& state = services_->Get<StartupState>();
  if (state.ran) return;
  // Set before the hooks run, so a hook that calls back into this method does not start them
  // again.
  state.ran = true;
  for (auto& h : StartupHooks()) {
    try {
      h();
    } catch (const std::exception& e) {
      LogError("start-up hook", e);
    }
  }
}

// The wait becomes an absolute frame number: asked for in frame 10 with frames = 2, the resume is
// due in frame 12.
void Engine::ScheduleResume(std::coroutine_handle<> h, int frames) { queue_->ScheduleResume(h, clock_.frame + frames); }
void Engine::ScheduleCall(std::function<void()> fn, int frames) {
  queue_->ScheduleCall(std::move(fn), clock_.frame + frames);
}

SceneData* Engine::activeSceneData() const { return active_; }

namespace {
Json ParseInline(const std::string& what, const std::string& json) {
  try {
    return Json::parse(json);
  } catch (const Json::exception& e) {
    throw DataError(what + ": not valid JSON (" + e.what() + ")");
  }
}
} // namespace

void Engine::AddInlineScene(const std::string& name, const std::string& json) {
  // The same key that LoadSceneNow builds, so the text is found there and no file is read. Invalid
  // JSON throws before anything is stored.
  sceneDocs_["scenes/" + name + ".json"] = ParseInline(name + ".json", json);
  inlineScenes_.insert("scenes/" + name + ".json");
  auto& b = settings_->buildScenes;
  if (std::find(b.begin(), b.end(), name) == b.end()) b.push_back(name);
}

void Engine::AddInlineTemplate(const std::string& name, const std::string& json) {
  inlineTemplates_[name] = ParseInline(name + ".json", json);
  // An asset cached under this name would still come from the earlier text.
  assetCache_.erase("template:" + name);
}

const Json* Engine::InlineTemplate(const std::string& name) const {
  auto it = inlineTemplates_.find(name);
  return it == inlineTemplates_.end() ? nullptr : &it->second;
}

SceneData* Engine::SceneByHandle(int handle) const {
  if (handle == 0) return nullptr;
  for (auto& s : scenes_)
    if (s->handle == handle) return s.get();
  return nullptr;
}

void Engine::QueueStart(Component& c) {
  LifecycleMarkStartQueued(c);
  // Held as a Ref, not a plain pointer, because the component may be destroyed before its start is
  // due; RunStarts tests for that.
  pendingStarts_.emplace_back(&c);
}

namespace {
// A component whose object (or an ancestor) is about to be destroyed does not start.
bool DestroyPendingWithObject(Component& c) {
  // QueueDestroy marks only the object it is given, not its descendants, so the whole chain of
  // parents has to be checked.
  if (c.isDestroyPending()) return true;
  for (Transform* t = &c.transform(); t; t = t->parent())
    if (t->gameObject().isDestroyPending()) return true;
  return false;
}
} // namespace

void Engine::RunStarts() {
  // A start may create components that need starting too.
  for (int guard = 0; guard < kMaxStartRounds && !pendingStarts_.empty(); ++guard) {
    // Moved out first because LifecycleStart may append to pendingStarts_ while the batch is
    // walked; those additions form the next round. The clear is needed since a moved-from vector
    // has unspecified contents.
    auto batch = std::move(pendingStarts_);
    pendingStarts_.clear();
    for (auto& r : batch)
      if (Component* c = r.TryGet(); c && !DestroyPendingWithObject(*c)) LifecycleStart(*c);
  }
}

void Engine::Step(float dt) {
  // 1. time
  if (config_.headless || dt <= 0) dt = config_.frameTime;
  clock_.frame += 1;
  clock_.unscaledDeltaTime = dt;
  // With a frame of 1/60 s and timeScale 0.5, deltaTime is 1/120 s. At timeScale 0 the accumulator
  // stops growing, so no new fixed steps come due, while the frame and late frame walks still run.
  clock_.deltaTime = dt * clock_.timeScale;
  clock_.time += clock_.deltaTime;
  clock_.unscaledTime += dt;

  // The systems are fixed from the engine's making to its shutdown: the loops below walk them
  // as they are.
  const auto& systems = systems_;

  // 2. input
  for (const auto& s : systems) RunSystem(*s, "Input", [&] { s->Input(); });

  // 3. fixed steps
  RunStarts();
  // Read once, so a change made during the steps counts from the next frame.
  const double fixedDt = Time::fixedDeltaTime();
  clock_.accumulator += clock_.deltaTime;
  // With 1/60 s frames and 0.02 s steps, frame 1 holds 0.0167 and runs none; frame 2 holds 0.0333,
  // runs one and keeps 0.0133. By frame 6 the rest is back near zero, after 5 steps. The tolerance
  // keeps a sum that rounding left a hair short from delaying its step by a frame.
  for (int n = 0; clock_.accumulator >= fixedDt - 1e-9 && n < kMaxFixedSteps; ++n) {
    clock_.accumulator -= fixedDt;
    clock_.fixedTime += fixedDt;
    clock_.inFixed = true;
    dispatch_->Walk(DispatchPhase::FixedStep);
    for (const auto& s : systems) RunSystem(*s, "FixedStep", [&] { s->FixedStep(static_cast<float>(fixedDt)); });
    clock_.inFixed = false;
    RunStarts();
  }
  // Only the step limit can leave more than one step here. A 0.5 s frame with 0.02 s steps uses
  // 0.16 s in 8 steps and drops the other 0.34 s; a rest below one step is carried over.
  if (clock_.accumulator > fixedDt) {
    // Far behind: drop the backlog. Physics then runs slower than the game's clock, which is
    // worth knowing when a stage plays differently; once is enough to say so.
    if (!backlogDropReported_)
      Log::Debug("time", text::Format("a frame of {0} s left more physics than {1} steps of {2} s: {3} s dropped, "
                                      "physics runs slower than game time (said once)",
                                      clock_.deltaTime, kMaxFixedSteps, static_cast<float>(fixedDt),
                                      static_cast<float>(clock_.accumulator)));
    backlogDropReported_ = true;
    clock_.accumulator = 0;
  }

  // 4. frame
  RunStarts();
  dispatch_->Walk(DispatchPhase::Frame);
  for (const auto& s : systems) RunSystem(*s, "AfterFrame", [&] { s->AfterFrame(); });

  // 5. async: scene operations, requests, waiting tasks
  queue_->RunSceneOps(
      clock_.frame, [this](const std::string& name, LoadSceneMode mode) { LoadSceneNow(name, mode); },
      [this](int handle) {
        // Looked up by handle because the scene may have gone since the request, in which case
        // nothing happens.
        if (SceneData* s = SceneByHandle(handle)) UnloadSceneNow(s);
      });
  for (const auto& s : systems) RunSystem(*s, "PollAsync", [&] { s->PollAsync(); });
  // After scene operations and polling, so a task resumed here sees the scenes as this frame left
  // them.
  queue_->RunResumes(clock_.frame);

  // 6. late frame
  RunStarts();
  dispatch_->Walk(DispatchPhase::LateFrame);
  for (const auto& s : systems) RunSystem(*s, "AfterLateFrame", [&] { s->AfterLateFrame(); });

  // 7. draw
  for (const auto& s : systems) RunSystem(*s, "Draw", [&] { s->Draw(); });

  // 8. end of frame
  for (const auto& s : systems) RunSystem(*s, "EndFrame", [&] { s->EndFrame(); });
  // Objects queued for destruction are still there for the late frame and the drawing; no walk is
  // running now, so DestroyNow accepts them.
  EndOfFrame();
}

int64_t Engine::dispatchUpdates() const { return dispatch_->updates(); }

void Engine::SubtreeMoved(GameObject& g) {
  TreeChanged();
  dispatch_->SubtreeMoved(g);
}

void Engine::RunFrames(int n) {
  // A quit request lets the current frame finish.
  for (int i = 0; i < n && !quit_; ++i) Step();
}

// Tests `done` before each frame and once after the last: maxFrames = 3 gives up to four tests.
// Unlike RunFrames it does not stop on a quit request.
bool Engine::RunUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Step();
  }
  return done();
}

AsyncOperationPtr Engine::RequestLoad(std::string_view name, LoadSceneMode mode) {
  if (!SceneManager::InBuild(name)) return nullptr;
  return queue_->RequestLoad(name, mode, clock_.frame);
}

AsyncOperationPtr Engine::RequestUnload(SceneData* s) {
  if (!s || s->unloading || !s->loaded) return nullptr;
  // Marked at request time, so a second request for the same scene gives null instead of queueing
  // another unload.
  s->unloading = true;
  return queue_->RequestUnload(s->name, s->handle, clock_.frame);
}

SceneData& Engine::LoadSceneNow(std::string_view name, LoadSceneMode mode) {
  auto& b = settings_->buildScenes;
  auto it = std::find(b.begin(), b.end(), name);
  if (it == b.end()) throw DataError("scene '" + std::string(name) + "' is not in the build list");
  std::string path = "scenes/" + std::string(name) + ".json";
  auto doc = sceneDocs_.find(path);
  // Found or read before anything is unloaded, so an unlisted name or a failed read leaves the
  // present scenes standing. Building comes after the unload, so in Single mode a failure there
  // leaves none of them.
  if (doc == sceneDocs_.end()) doc = sceneDocs_.emplace(path, SceneBuilder::ReadFile(path)).first;
  bool inlineDoc = inlineScenes_.count(path) > 0;

  if (mode == LoadSceneMode::Single)
    while (!scenes_.empty()) UnloadSceneNow(scenes_.back().get());

  auto data = std::make_unique<SceneData>();
  // Numbers are not used again, so an old handle cannot come to mean a newer scene.
  data->handle = nextSceneHandle_++;
  data->name = std::string(name);
  data->path = path;
  data->buildIndex = static_cast<int>(it - b.begin());
  std::vector<GameObject*> roots;
  try {
    roots = SceneBuilder::Build(doc->second, path, data.get());
  } catch (...) {
    // An inline document is kept, as there may be no file to read in its place.
    if (!inlineDoc) sceneDocs_.erase(path); // read the file again next time
    throw;
  }
  data->roots = roots;
  for (GameObject* r : roots) r->siblingSeq_ = ++data->lastRootSeq;
  data->loaded = true;
  SceneData& ref = *data;
  // Entered in the list before activation, so the components' first calls can already find the
  // scene. The move keeps the SceneData at its address, so `ref` stays valid.
  scenes_.push_back(std::move(data));
  // An additive load keeps the active scene; after a Single load the unloading has left it null,
  // so the new scene takes over.
  if (!active_) active_ = &ref;
  TreeChanged();
  GameObject::ActivateRoots(roots);
  for (const auto& s : systems_) RunSystem(*s, "SceneLoaded", [&] { s->SceneLoaded(ref.handleValue()); });
  return ref;
}

void Engine::ActivateTree(GameObject& root) {
  Transform* p = root.transform().parent();
  // A tree without a parent counts as active only if it belongs to a scene.
  root.RefreshActive(p ? p->gameObject().activeInHierarchy() : root.scene_ != nullptr);
}

void Engine::UnloadSceneNow(SceneData* s) {
  // Systems hear of it while the scene's objects still exist.
  for (const auto& sys : systems_) RunSystem(*sys, "SceneUnloading", [&] { sys->SceneUnloading(s->handleValue()); });
  for (GameObject* g : std::vector<GameObject*>(s->roots)) DestroyTree(*g, true);
  s->loaded = false;
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& p) { return p.get() == s; });
  // Keeps the data alive until the method returns, by which time neither scenes_ nor active_
  // refers to it.
  std::unique_ptr<SceneData> keep;
  if (it != scenes_.end()) {
    keep = std::move(*it);
    scenes_.erase(it);
  }
  if (active_ == s) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
  TreeChanged();
}

void Engine::QueueDestroy(Object& o) {
  // The object stays usable until the end of the frame; the mark is what keeps RunStarts from
  // starting its components.
  o.destroyPending_ = true;
  queue_->QueueDestroy(o);
}

void Engine::EndOfFrame() {
  queue_->RunDestroys([this](Object& o) { DestroyNow(o); });
}

void Engine::DestroyTree(GameObject& g, bool detach) {
  // Disable calls for the whole tree first, then destruction calls, then the memory.
  g.Walk([](GameObject& x) {
    // Indexed, with the size read anew each time, because a disable call may change the component
    // list and invalidate iterators.
    for (size_t i = 0; i < x.components().size(); ++i) LifecycleDisable(*x.components()[i]);
  });
  g.Walk([](GameObject& x) {
    for (size_t i = 0; i < x.components().size(); ++i) LifecycleDestroyed(*x.components()[i]);
  });
  // Gathered in locals because their owners are deleted first. Subscriptions are disposed while
  // the tree still stands; assets go after it, so components can use them to the last, and the Ref
  // shows whether one is already gone.
  std::vector<Ref<Object>> assets;
  std::vector<DisposablePtr> subs;
  g.Walk([&](GameObject& x) {
    for (auto& a : x.ownedAssets_) assets.push_back(a);
    x.ownedAssets_.clear();
    for (auto& d : x.disposables_) subs.push_back(d);
    x.disposables_.clear();
  });
  for (auto& d : subs) d->Dispose();
  // Unlinked before the delete, so neither the parent nor the scene keeps a pointer to freed
  // memory.
  if (detach) {
    if (Transform* p = g.transform().parent_) {
      auto& v = p->children_;
      v.erase(std::remove(v.begin(), v.end(), &g.transform()), v.end());
      g.transform().parent_ = nullptr;
    } else if (g.scene_) {
      g.scene_->RemoveRoot(&g);
    }
  }
  delete &g; // its components leave the frame loop's lists as they go
  TreeChanged();
  for (auto& a : assets)
    if (Object* o = a.object()) DestroyNow(*o);
}

// Scene objects take their whole tree along, components go alone, and the rest is looked for in
// loose_; an object not found there is left untouched. Only the first two are refused during a
// walk.
void Engine::DestroyNow(Object& o) {
  if (auto* g = dynamic_cast<GameObject*>(&o)) {
    if (dispatch_->walking())
      throw InvalidOperationError(
          "scene objects cannot be destroyed at once while the frame loop walks them; use Destroy");
    if (g->isPrototype()) return; // owned by its template
    DestroyTree(*g, true);
    return;
  }
  if (auto* c = dynamic_cast<Component*>(&o)) {
    if (dynamic_cast<Transform*>(c)) throw ArgumentError("a Transform cannot be destroyed; destroy its scene object");
    if (dispatch_->walking())
      throw InvalidOperationError(
          "components cannot be destroyed at once while the frame loop walks them; use Destroy");
    GameObject* owner = c->owner_;
    if (!owner || owner->isPrototype()) return;
    LifecycleDisable(*c);
    LifecycleDestroyed(*c);
    owner->RemoveComponent(c);
    return;
  }
  auto it = std::find_if(loose_.begin(), loose_.end(), [&](auto& p) { return p.get() == &o; });
  if (it != loose_.end()) {
    std::unique_ptr<Object> keep = std::move(*it);
    // Removed before the callback, so a nested destroy of the same object finds nothing; the
    // memory is freed when `keep` goes out of scope.
    loose_.erase(it);
    keep->OnObjectDestroy();
  }
}

void Engine::SetPaused(bool paused) {
  // Step does not read this flag, so frames go on for as long as the caller runs them. Components
  // are told on each call, even if the value is unchanged.
  paused_ = paused;
  ForEachActiveComponent([&](Component& c) {
    ComponentCalls::AppPause(c, paused);
    return true;
  });
}

void Engine::SetFocused(bool focused) {
  focused_ = focused;
  ForEachActiveComponent([&](Component& c) {
    ComponentCalls::AppFocus(c, focused);
    return true;
  });
}

} // namespace eng
