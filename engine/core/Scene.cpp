/*
 * Resolves scene handles against the engine's records on each call, so a handle kept after its
 * scene has gone gives empty answers. SceneManager turns names, indices and handles into those
 * records and passes loads and unloads on to EngineInternal. AsyncOperation holds continuations
 * until Complete runs them, and VisitActiveObjects walks the object trees under the roots that
 * SceneData lists.
 */
#include "engine/core/Scene.hpp"

#include <algorithm>

#include "engine/core/Engine.hpp"
#include "engine/core/EngineInternal.hpp"
#include "engine/core/SceneData.hpp"

namespace eng {

void SceneData::AddRoot(GameObject* g) {
  // Numbers are not reused after a removal: with roots 1, 2 and 3, removing 2 and adding another
  // gives the newcomer 4.
  g->siblingSeq_ = ++lastRootSeq;
  roots.push_back(g);
}

// A root is listed once; the one that goes is most often a recent one (an object made at the root
// and then given a parent), so the search starts from the end.
void SceneData::RemoveRoot(GameObject* g) {
  auto it = std::find(roots.rbegin(), roots.rend(), g);
  // A reverse iterator's base() lies one past its element, hence the step: for B in {A, B, C},
  // it.base() is C and next(it).base() is B. An object that is not listed changes nothing.
  if (it != roots.rend()) roots.erase(std::next(it).base());
}

namespace {
// False once the walk stops.
bool VisitObjectTree(GameObject& g, const std::function<ObjectWalk(GameObject&)>& fn) {
  // An inactive object hides its whole subtree from fn, but true lets the walk go on with its
  // siblings.
  if (!g.activeInHierarchy()) return true;
  const ObjectWalk next = fn(g);
  if (next == ObjectWalk::Stop) return false;
  if (next == ObjectWalk::Skip) return true;
  // Children are counted again after each visit, as the component walk does.
  for (size_t i = 0; i < g.transform().children().size(); ++i)
    if (!VisitObjectTree(g.transform().children()[i]->gameObject(), fn)) return false;
  return true;
}
} // namespace

void VisitActiveObjects(const std::function<ObjectWalk(GameObject&)>& fn) {
  const Engine& e = Engine::Get();
  const auto& scenes = EngineInternal::LoadedScenes(e);
  // Walked by index with the sizes read again, since fn may add roots and so invalidate iterators;
  // a root it appends to the scene being walked is visited too.
  for (size_t s = 0; s < scenes.size(); ++s)
    for (size_t r = 0; r < scenes[s]->roots.size(); ++r)
      if (!VisitObjectTree(*scenes[s]->roots[r], fn)) return;
  // Objects kept across loads are listed apart from the loaded scenes, so they need their own
  // pass, which comes last.
  const SceneData* persistent = EngineInternal::persistentScene(e);
  for (size_t r = 0; persistent && r < persistent->roots.size(); ++r)
    if (!VisitObjectTree(*persistent->roots[r], fn)) return;
}

bool Scene::isValid() const {
  Engine* e = Engine::Current();
  return e && handle != 0 && EngineInternal::SceneByHandle(*e, handle) != nullptr;
}
bool Scene::isLoaded() const {
  Engine* e = Engine::Current();
  SceneData* s = e ? EngineInternal::SceneByHandle(*e, handle) : nullptr;
  // A record can exist before its scene is loaded, so isValid() may be true while this is false.
  return s && s->loaded;
}
std::string Scene::name() const {
  Engine* e = Engine::Current();
  SceneData* s = e ? EngineInternal::SceneByHandle(*e, handle) : nullptr;
  return s ? s->name : std::string();
}
std::string Scene::path() const {
  Engine* e = Engine::Current();
  SceneData* s = e ? EngineInternal::SceneByHandle(*e, handle) : nullptr;
  return s ? s->path : std::string();
}
int Scene::buildIndex() const {
  Engine* e = Engine::Current();
  SceneData* s = e ? EngineInternal::SceneByHandle(*e, handle) : nullptr;
  return s ? s->buildIndex : -1;
}
std::vector<Ref<GameObject>> Scene::rootGameObjects() const {
  std::vector<Ref<GameObject>> out;
  Engine* e = Engine::Current();
  if (SceneData* s = e ? EngineInternal::SceneByHandle(*e, handle) : nullptr)
    for (GameObject* g : s->roots) out.emplace_back(g);
  return out;
}

void AsyncOperation::OnCompleted(std::function<void()> fn) {
  if (done_)
    fn();
  else
    continuations_.push_back(std::move(fn));
}

void AsyncOperation::Complete(std::string error) {
  if (done_) return;
  // The result is set before any continuation runs, so each one sees isDone() and error() in their
  // final state, and an OnCompleted call made from inside one runs its function at once. Later
  // Complete calls change nothing.
  done_ = true;
  error_ = std::move(error);
  // Needs the operation to be owned by a shared_ptr already; shared_from_this throws otherwise.
  auto keep = shared_from_this(); // a continuation may drop the last other owner
  auto conts = std::move(continuations_);
  continuations_.clear();
  for (auto& c : conts) c();
}

int SceneManager::sceneCount() { return static_cast<int>(EngineInternal::LoadedScenes(Engine::Get()).size()); }

Scene SceneManager::GetSceneAt(int index) {
  auto& v = EngineInternal::LoadedScenes(Engine::Get());
  if (index < 0 || index >= static_cast<int>(v.size()))
    throw ArgumentOutOfRangeError("scene index " + std::to_string(index) + " is out of range");
  return v[static_cast<size_t>(index)]->handleValue();
}

Scene SceneManager::GetSceneByName(std::string_view name) {
  for (auto& s : EngineInternal::LoadedScenes(Engine::Get()))
    if (s->name == name) return s->handleValue();
  return {};
}

Scene SceneManager::activeScene() {
  SceneData* s = EngineInternal::activeSceneData(Engine::Get());
  return s ? s->handleValue() : Scene{};
}

bool SceneManager::SetActiveScene(Scene scene) {
  Engine& e = Engine::Get();
  SceneData* s = EngineInternal::SceneByHandle(e, scene.handle);
  if (!s || !s->loaded || s->persistent) return false;
  EngineInternal::SetActiveSceneData(e, s);
  return true;
}

AsyncOperationPtr SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  return EngineInternal::RequestLoad(Engine::Get(), name, mode);
}
AsyncOperationPtr SceneManager::UnloadSceneAsync(Scene scene) {
  Engine& e = Engine::Get();
  SceneData* s = EngineInternal::SceneByHandle(e, scene.handle);
  if (!s || s->persistent) return nullptr;
  return EngineInternal::RequestUnload(e, s);
}
AsyncOperationPtr SceneManager::UnloadSceneAsync(std::string_view name) {
  // When several loaded scenes share the name, the first in load order is the one unloaded.
  return UnloadSceneAsync(GetSceneByName(name));
}
Scene SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
  return EngineInternal::LoadSceneNow(Engine::Get(), name, mode).handleValue();
}
bool SceneManager::InBuild(std::string_view name) {
  auto& b = Engine::Get().settings().buildScenes;
  return std::find(b.begin(), b.end(), name) != b.end();
}

} // namespace eng
