#include "engine/core/Engine.hpp"

#include <algorithm>
#include <filesystem>

#include "engine/core/EngineInternal.hpp"
#include "engine/core/Lifecycle.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/RunningEngine.hpp"
#include "engine/core/SceneData.hpp"
#include "engine/core/Services.hpp"
#include "engine/core/Time.hpp"

namespace eng {
namespace {
Engine* g_engine = nullptr;

// Hooks belong to the process (they are added as part of registering a module's types); whether
// they ran belongs to each engine.
std::vector<std::function<void()>>& StartupHooks() {
  static auto* h = new std::vector<std::function<void()>>();
  return *h;
}
struct StartupState {
  bool ran = false;
};

// Bounds of the loops that run until nothing is left: a start may queue further starts, a
// resumed task may schedule another resume, and shutting down unwinds tasks that wait for each
// other. Each bound is far above what a sane frame needs and stops a loop that never ends.
constexpr int kMaxFixedSteps = 8;         // per frame: a long frame must not stall the next ones too
constexpr int kMaxStartRounds = 64;       // rounds of starts queued by starts, per call
constexpr int kMaxDestroyRounds = 64;     // rounds of destroys queued by destroys, at the end of a frame
constexpr int kMaxResumeRounds = 1000;    // rounds of resumes scheduled for this frame by resumes
constexpr int kMaxShutdownRounds = 10000; // rounds of unwinding waiting tasks at shutdown

// A subsystem's phase that fails is logged with the subsystem's name; the frame goes on.
template <typename F>
void RunSystem(EngineSystem& s, const char* phase, F&& f) {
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

const EngineConfig* RunningEngineConfig() { return g_engine ? &g_engine->config() : nullptr; }
const ProjectSettings* RunningEngineSettings() { return g_engine ? &g_engine->settings() : nullptr; }
void VisitRunningEngineComponents(const std::function<bool(Component&)>& fn) {
  if (g_engine) g_engine->ForEachActiveComponent(fn);
}
bool RunningEngineTakesCalls() { return g_engine && !g_engine->shuttingDown(); }
void ScheduleOnRunningEngine(std::function<void()> fn, int frames) {
  Engine::Get().ScheduleCall(std::move(fn), frames);
}
void AddEngineStartupHook(std::function<void()> hook) { Engine::AddStartupHook(std::move(hook)); }
void VisitActiveComponents(const std::function<bool(Component&)>& fn) { Engine::Get().ForEachActiveComponent(fn); }

ServiceSet& ServiceSet::Process() {
  static auto* set = new ServiceSet(); // never destroyed: serves until the process ends
  return *set;
}
ServiceSet& ServiceSet::Current() { return g_engine ? g_engine->services() : Process(); }
bool ServiceSet::engineRunning() { return g_engine != nullptr; }
ServiceSet::~ServiceSet() {
  while (!made_.empty()) made_.pop_back();
}

Engine::Engine(EngineConfig config) : config_(std::move(config)) {
  if (g_engine) throw InvalidOperationError("only one engine can run at a time");
  services_ = std::make_unique<ServiceSet>();
  g_engine = this;
  Log::SetConsole(config_.consoleLog);
  std::string projectFile = Assets::PathOf("project.json");
  settings_ = std::make_unique<ProjectSettings>(
      std::filesystem::exists(projectFile) ? ProjectSettings::Load(projectFile) : ProjectSettings::Defaults());
  Random::InitState(config_.seed);
  persistent_ = std::make_unique<SceneData>();
  persistent_->handle = -1;
  persistent_->name = "DontDestroyOnLoad";
  persistent_->loaded = true;
  persistent_->persistent = true;
  try {
    MakeSystems();
  } catch (...) {
    Shutdown();
    g_engine = nullptr;
    throw;
  }
}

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
  // Every scene object is gone, and with it every entry; what a stray component may still hold
  // goes with the engine.
  std::set<DispatchEntry*> left;
  for (auto& list : dispatch_) left.insert(list.begin(), list.end());
  for (DispatchEntry* e : left) {
    if (e->component) e->component->dispatchEntry_ = nullptr;
    delete e;
  }
  for (DispatchEntry* e : spareEntries_) delete e;
  for (Component* c : dispatchQueue_)
    if (c) c->dispatchPending_ = -1;
  g_engine = nullptr;
}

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
  for (auto& op : sceneOps_) op.op->Complete("the engine shut down");
  sceneOps_.clear();
  for (int guard = 0; guard < kMaxShutdownRounds && !resumes_.empty(); ++guard) {
    auto batch = std::move(resumes_);
    resumes_.clear();
    for (auto& r : batch) {
      if (r.handle)
        r.handle.resume();
      else if (r.call) {
        try {
          r.call();
        } catch (const std::exception&) {
        }
      }
    }
  }
  resumes_.clear();
  EndOfFrame();
  while (!scenes_.empty()) UnloadSceneNow(scenes_.back().get());
  for (GameObject* g : std::vector<GameObject*>(persistent_->roots)) DestroyTree(*g, true);
  EndOfFrame();
  while (!loose_.empty()) {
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
  state.ran = true;
  for (auto& h : StartupHooks()) {
    try {
      h();
    } catch (const std::exception& e) {
      LogError("start-up hook", e);
    }
  }
}

void Engine::ScheduleResume(std::coroutine_handle<> h, int frames) {
  resumes_.push_back({clock_.frame + frames, h, {}});
}
void Engine::ScheduleCall(std::function<void()> fn, int frames) {
  resumes_.push_back({clock_.frame + frames, {}, std::move(fn)});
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
  sceneDocs_["scenes/" + name + ".json"] = ParseInline(name + ".json", json);
  inlineScenes_.insert("scenes/" + name + ".json");
  auto& b = settings_->buildScenes;
  if (std::find(b.begin(), b.end(), name) == b.end()) b.push_back(name);
}

void Engine::AddInlineTemplate(const std::string& name, const std::string& json) {
  inlineTemplates_[name] = ParseInline(name + ".json", json);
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

void Engine::ForEachActiveComponent(const std::function<bool(Component&)>& fn) {
  bool go = true;
  std::function<void(GameObject&)> visit = [&](GameObject& g) {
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
    if (dynamic_cast<Transform*>(&c) && c.gameObject().name() == name) {
      found = &c.gameObject();
      return false;
    }
    return true;
  });
  return found;
}

void Engine::QueueStart(Component& c) {
  LifecycleMarkStartQueued(c);
  pendingStarts_.emplace_back(&c);
}

namespace {
// A component whose object (or an ancestor) is about to be destroyed does not start.
bool DestroyPendingWithObject(Component& c) {
  if (c.isDestroyPending()) return true;
  for (Transform* t = &c.transform(); t; t = t->parent())
    if (t->gameObject().isDestroyPending()) return true;
  return false;
}
} // namespace

void Engine::RunStarts() {
  // A start may create components that need starting too.
  for (int guard = 0; guard < kMaxStartRounds && !pendingStarts_.empty(); ++guard) {
    auto batch = std::move(pendingStarts_);
    pendingStarts_.clear();
    for (auto& r : batch)
      if (Component* c = r.TryGet(); c && !DestroyPendingWithObject(*c)) LifecycleStart(*c);
  }
}

// ---- the frame loop's lists ----------------------------------------------------------------
//
// Each phase walks a list of the components that may take its call, in the order of a walk of
// the loaded scenes (ForEachActiveComponent). Changes to the tree put the components concerned in
// a queue, and the queue is placed before the next walk: a change costs what it touches, and
// a walk under way sees the lists as they were when it began, as it always has.

namespace {
constexpr uint8_t PhaseBit(size_t phase) { return static_cast<uint8_t>(1u << phase); }
uint8_t PhasesOf(const Component& c) {
  return static_cast<uint8_t>((ComponentCalls::SkipsFixed(c) ? 0 : PhaseBit(0)) |
                              (ComponentCalls::SkipsFrame(c) ? 0 : PhaseBit(1)) |
                              (ComponentCalls::SkipsLate(c) ? 0 : PhaseBit(2)));
}
} // namespace

void Engine::ComponentMoved(Component& c) {
  if (c.dispatchPending_ >= 0 || (!c.dispatchEntry_ && !ComponentCalls::TakesSteps(c))) return;
  c.dispatchPending_ = static_cast<int32_t>(dispatchQueue_.size());
  dispatchQueue_.push_back(&c);
}

void Engine::SubtreeMoved(GameObject& g) {
  TreeChanged();
  if (!g.activeInHierarchy_) return; // nothing below is listed, nor changes by the move
  std::vector<GameObject*> stack{&g};
  while (!stack.empty()) {
    GameObject* x = stack.back();
    stack.pop_back();
    for (auto& c : x->components_) ComponentMoved(*c);
    for (Transform* k : x->transform_->children_)
      if (k->gameObject().activeInHierarchy_) stack.push_back(&k->gameObject());
  }
}

void Engine::ComponentGone(Component& c) {
  if (c.dispatchPending_ >= 0) {
    dispatchQueue_[static_cast<size_t>(c.dispatchPending_)] = nullptr;
    c.dispatchPending_ = -1;
  }
  DispatchEntry* e = c.dispatchEntry_;
  if (!e) return;
  c.dispatchEntry_ = nullptr;
  ++dispatchUpdates_;
  // A walk under way (a scene loaded at once from a component) skips it.
  for (size_t p = 0; p < kDispatchPhases; ++p)
    if (e->slot[p] < walkList_[p].size() && walkList_[p][e->slot[p]] == &c) walkList_[p][e->slot[p]] = nullptr;
  Unlist(*e);
  RetireEntry(e);
}

void Engine::RetireEntry(DispatchEntry* e) {
  // A few are kept, with their keys' buffers, for the next components that come (copies of
  // templates, strokes); beyond that they are freed.
  constexpr size_t kMaxSpareEntries = 256;
  if (spareEntries_.size() < kMaxSpareEntries)
    spareEntries_.push_back(e);
  else
    delete e;
}

void Engine::Unlist(DispatchEntry& e) {
  for (size_t p = 0; p < kDispatchPhases; ++p)
    if (e.phases & PhaseBit(p)) {
      dispatch_[p].erase(&e);
      walkListStale_[p] = true;
    }
  e.phases = 0;
}

void Engine::PlaceComponent(Component& c) {
  // Listed: on an object active in the hierarchy (so in a loaded scene), for the steps it takes.
  const uint8_t want = c.owner_ && c.owner_->activeInHierarchy_ ? PhasesOf(c) : 0;
  DispatchEntry* e = c.dispatchEntry_;
  if (!e && !want) return;
  if (want) {
    // The key: see DispatchEntry.
    size_t depth = 0;
    for (const Transform* t = c.owner_->transform_; t; t = t->parent_) ++depth;
    keyScratch_.resize(depth + 3);
    const GameObject* root = c.owner_;
    size_t i = depth;
    for (const Transform* t = c.owner_->transform_; t; t = t->parent_, --i) {
      root = t->owner_;
      keyScratch_[i] = root->siblingSeq_;
    }
    keyScratch_[0] = root->scene_->persistent ? UINT64_MAX : static_cast<uint64_t>(root->scene_->handle);
    keyScratch_[depth + 1] = 0;
    keyScratch_[depth + 2] = c.orderSeq_;
    if (e && e->phases == want && e->key == keyScratch_) return; // where it was
  }
  ++dispatchUpdates_;
  if (e) Unlist(*e);
  if (!want) {
    c.dispatchEntry_ = nullptr;
    RetireEntry(e);
    return;
  }
  if (!e) {
    if (spareEntries_.empty()) {
      e = new DispatchEntry;
    } else {
      e = spareEntries_.back();
      spareEntries_.pop_back();
      e->slot[0] = e->slot[1] = e->slot[2] = UINT32_MAX;
    }
    e->component = &c;
    c.dispatchEntry_ = e;
  }
  e->key = keyScratch_;
  e->phases = want;
  for (size_t p = 0; p < kDispatchPhases; ++p)
    if (want & PhaseBit(p)) {
      dispatch_[p].insert(e);
      walkListStale_[p] = true;
    }
}

void Engine::PlacePendingComponents() {
  // Placing never queues more; the queue is taken whole.
  for (size_t i = 0; i < dispatchQueue_.size(); ++i)
    if (Component* c = dispatchQueue_[i]) {
      c->dispatchPending_ = -1;
      PlaceComponent(*c);
    }
  dispatchQueue_.clear();
}

std::vector<Component*> Engine::DispatchList(DispatchPhase phase) {
  PlacePendingComponents();
  std::vector<Component*> out;
  for (DispatchEntry* e : dispatch_[static_cast<size_t>(phase)]) out.push_back(e->component);
  return out;
}

std::vector<Component*> Engine::RebuiltDispatchList(DispatchPhase phase) {
  std::vector<Component*> out;
  ForEachActiveComponent([&](Component& c) {
    if (PhasesOf(c) & PhaseBit(static_cast<size_t>(phase))) out.push_back(&c);
    return true;
  });
  return out;
}

void Engine::Dispatch(DispatchPhase phase) {
  PlacePendingComponents();
  const size_t p = static_cast<size_t>(phase);
  std::vector<Component*>& list = walkList_[p];
  if (walkListStale_[p]) {
    list.clear();
    for (DispatchEntry* e : dispatch_[p]) {
      e->slot[p] = static_cast<uint32_t>(list.size());
      list.push_back(e->component);
    }
    walkListStale_[p] = false;
  }
  std::vector<uint32_t> dropped; // places of components found not to take this step after all
  ++walking_;
  for (uint32_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (!c || !c->isActiveAndEnabled() || !ComponentCalls::Started(*c)) continue;
    switch (phase) {
    case DispatchPhase::FixedStep:
      if (ComponentCalls::SkipsFixed(*c)) continue;
      ComponentCalls::FixedStep(*c);
      if (list[i] && ComponentCalls::SkipsFixed(*c)) dropped.push_back(i); // null: the call destroyed it
      break;
    case DispatchPhase::Frame:
      if (ComponentCalls::SkipsFrame(*c)) continue;
      ComponentCalls::Frame(*c);
      if (list[i] && ComponentCalls::SkipsFrame(*c)) dropped.push_back(i); // null: the call destroyed it
      break;
    case DispatchPhase::LateFrame:
      if (ComponentCalls::SkipsLate(*c)) continue;
      ComponentCalls::LateFrame(*c);
      if (list[i] && ComponentCalls::SkipsLate(*c)) dropped.push_back(i); // null: the call destroyed it
      break;
    }
  }
  --walking_;
  // Components without this step leave its list, the others keep their order: what a rebuild
  // would give. One destroyed since its call left a null.
  for (uint32_t i : dropped) {
    Component* c = list[i];
    if (!c) continue;
    DispatchEntry* e = c->dispatchEntry_;
    if (!e || !(e->phases & PhaseBit(p))) continue;
    dispatch_[p].erase(e);
    walkListStale_[p] = true;
    e->phases = static_cast<uint8_t>(e->phases & ~PhaseBit(p));
    ++dispatchUpdates_;
    if (!e->phases) {
      c->dispatchEntry_ = nullptr;
      RetireEntry(e);
    }
  }
}

void Engine::Step(float dt) {
  // 1. time
  if (config_.headless || dt <= 0) dt = config_.frameTime;
  clock_.frame += 1;
  clock_.unscaledDeltaTime = dt;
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
  const double fixedDt = Time::fixedDeltaTime();
  clock_.accumulator += clock_.deltaTime;
  for (int n = 0; clock_.accumulator >= fixedDt - 1e-9 && n < kMaxFixedSteps; ++n) {
    clock_.accumulator -= fixedDt;
    clock_.fixedTime += fixedDt;
    clock_.inFixed = true;
    Dispatch(DispatchPhase::FixedStep);
    for (const auto& s : systems) RunSystem(*s, "FixedStep", [&] { s->FixedStep(static_cast<float>(fixedDt)); });
    clock_.inFixed = false;
    RunStarts();
  }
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
  Dispatch(DispatchPhase::Frame);
  for (const auto& s : systems) RunSystem(*s, "AfterFrame", [&] { s->AfterFrame(); });

  // 5. async: scene operations, requests, waiting tasks
  RunSceneOps();
  for (const auto& s : systems) RunSystem(*s, "PollAsync", [&] { s->PollAsync(); });
  RunResumes();

  // 6. late frame
  RunStarts();
  Dispatch(DispatchPhase::LateFrame);
  for (const auto& s : systems) RunSystem(*s, "AfterLateFrame", [&] { s->AfterLateFrame(); });

  // 7. draw
  for (const auto& s : systems) RunSystem(*s, "Draw", [&] { s->Draw(); });

  // 8. end of frame
  for (const auto& s : systems) RunSystem(*s, "EndFrame", [&] { s->EndFrame(); });
  EndOfFrame();
}

void Engine::RunFrames(int n) {
  for (int i = 0; i < n && !quit_; ++i) Step();
}

bool Engine::RunUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Step();
  }
  return done();
}

void Engine::RunResumes() {
  for (int guard = 0; guard < kMaxResumeRounds; ++guard) {
    std::vector<Resume> ready;
    std::vector<Resume> later;
    for (auto& r : resumes_) (r.frame <= clock_.frame ? ready : later).push_back(std::move(r));
    resumes_ = std::move(later);
    if (ready.empty()) return;
    for (auto& r : ready) {
      if (r.handle)
        r.handle.resume(); // tasks catch and log their own errors
      else if (r.call) {
        try {
          r.call();
        } catch (const std::exception& e) {
          LogError("scheduled call", e);
        }
      }
    }
  }
}

AsyncOperationPtr Engine::RequestLoad(std::string_view name, LoadSceneMode mode) {
  if (!SceneManager::InBuild(name)) return nullptr;
  auto op = std::make_shared<AsyncOperation>();
  sceneOps_.push_back({op, true, std::string(name), mode, 0, clock_.frame});
  return op;
}

AsyncOperationPtr Engine::RequestUnload(SceneData* s) {
  if (!s || s->unloading || !s->loaded) return nullptr;
  s->unloading = true;
  auto op = std::make_shared<AsyncOperation>();
  sceneOps_.push_back({op, false, s->name, LoadSceneMode::Additive, s->handle, clock_.frame});
  return op;
}

void Engine::RunSceneOps() {
  if (sceneOps_.empty()) return;
  std::vector<SceneOp> ready, later;
  for (auto& op : sceneOps_) (op.requestedFrame < clock_.frame ? ready : later).push_back(std::move(op));
  sceneOps_ = std::move(later);
  for (auto& op : ready) {
    if (op.load) {
      try {
        LoadSceneNow(op.name, op.mode);
        op.op->Complete();
      } catch (const std::exception& e) {
        std::string msg = std::string("Loading scene '") + op.name + "' failed: " + e.what();
        if (!op.op->awaited()) Log::Error(msg); // else the awaiting task raises it and logs it once

        op.op->Complete(msg);
      }
    } else {
      if (SceneData* s = SceneByHandle(op.unloadHandle)) UnloadSceneNow(s);
      op.op->Complete();
    }
  }
}

SceneData& Engine::LoadSceneNow(std::string_view name, LoadSceneMode mode) {
  auto& b = settings_->buildScenes;
  auto it = std::find(b.begin(), b.end(), name);
  if (it == b.end()) throw DataError("scene '" + std::string(name) + "' is not in the build list");
  std::string path = "scenes/" + std::string(name) + ".json";
  auto doc = sceneDocs_.find(path);
  if (doc == sceneDocs_.end()) doc = sceneDocs_.emplace(path, SceneBuilder::ReadFile(path)).first;
  bool inlineDoc = inlineScenes_.count(path) > 0;

  if (mode == LoadSceneMode::Single)
    while (!scenes_.empty()) UnloadSceneNow(scenes_.back().get());

  auto data = std::make_unique<SceneData>();
  data->handle = nextSceneHandle_++;
  data->name = std::string(name);
  data->path = path;
  data->buildIndex = static_cast<int>(it - b.begin());
  std::vector<GameObject*> roots;
  try {
    roots = SceneBuilder::Build(doc->second, path, data.get());
  } catch (...) {
    if (!inlineDoc) sceneDocs_.erase(path); // read the file again next time
    throw;
  }
  data->roots = roots;
  for (GameObject* r : roots) r->siblingSeq_ = ++data->lastRootSeq;
  data->loaded = true;
  SceneData& ref = *data;
  scenes_.push_back(std::move(data));
  if (!active_) active_ = &ref;
  TreeChanged();
  GameObject::ActivateRoots(roots);
  for (const auto& s : systems_) RunSystem(*s, "SceneLoaded", [&] { s->SceneLoaded(ref.handleValue()); });
  return ref;
}

void Engine::ActivateTree(GameObject& root) {
  Transform* p = root.transform().parent();
  root.RefreshActive(p ? p->gameObject().activeInHierarchy() : root.scene_ != nullptr);
}

void Engine::UnloadSceneNow(SceneData* s) {
  for (const auto& sys : systems_) RunSystem(*sys, "SceneUnloading", [&] { sys->SceneUnloading(s->handleValue()); });
  for (GameObject* g : std::vector<GameObject*>(s->roots)) DestroyTree(*g, true);
  s->loaded = false;
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& p) { return p.get() == s; });
  std::unique_ptr<SceneData> keep;
  if (it != scenes_.end()) {
    keep = std::move(*it);
    scenes_.erase(it);
  }
  if (active_ == s) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
  TreeChanged();
}

void Engine::QueueDestroy(Object& o) {
  o.destroyPending_ = true;
  pendingDestroy_.emplace_back(&o);
}

void Engine::EndOfFrame() {
  for (int guard = 0; guard < kMaxDestroyRounds && !pendingDestroy_.empty(); ++guard) {
    auto batch = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& r : batch)
      if (Object* o = r.object()) DestroyNow(*o);
  }
}

void Engine::DestroyTree(GameObject& g, bool detach) {
  // Disable calls for the whole tree first, then destruction calls, then the memory.
  g.Walk([](GameObject& x) {
    for (size_t i = 0; i < x.components().size(); ++i) LifecycleDisable(*x.components()[i]);
  });
  g.Walk([](GameObject& x) {
    for (size_t i = 0; i < x.components().size(); ++i) LifecycleDestroyed(*x.components()[i]);
  });
  std::vector<Ref<Object>> assets;
  std::vector<DisposablePtr> subs;
  g.Walk([&](GameObject& x) {
    for (auto& a : x.ownedAssets_) assets.push_back(a);
    x.ownedAssets_.clear();
    for (auto& d : x.disposables_) subs.push_back(d);
    x.disposables_.clear();
  });
  for (auto& d : subs) d->Dispose();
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

void Engine::DestroyNow(Object& o) {
  if (auto* g = dynamic_cast<GameObject*>(&o)) {
    if (walking_)
      throw InvalidOperationError(
          "scene objects cannot be destroyed at once while the frame loop walks them; use Destroy");
    if (g->isPrototype()) return; // owned by its template
    DestroyTree(*g, true);
    return;
  }
  if (auto* c = dynamic_cast<Component*>(&o)) {
    if (dynamic_cast<Transform*>(c)) throw ArgumentError("a Transform cannot be destroyed; destroy its scene object");
    if (walking_)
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
    loose_.erase(it);
    keep->OnObjectDestroy();
  }
}

void Engine::SetPaused(bool paused) {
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

// ---- copies -------------------------------------------------------------------------------

namespace {
Ref<GameObject> PlaceCopy(GameObject* copy, Vector3 position, Quaternion rotation) {
  Engine& e = Engine::Get();
  SceneData* s =
      EngineInternal::activeSceneData(e) ? EngineInternal::activeSceneData(e) : EngineInternal::persistentScene(e);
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
