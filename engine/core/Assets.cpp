#include "engine/core/Assets.hpp"

#include <cstdlib>
#include <map>

#include "engine/core/Engine.hpp"
#include "engine/core/EngineInternal.hpp"
#include "engine/core/SceneData.hpp"

#ifndef QUORVEL_DEFAULT_ASSETS_DIR
#define QUORVEL_DEFAULT_ASSETS_DIR "assets"
#endif

namespace eng {
namespace {
std::map<std::string, Assets::Loader>& Loaders() {
  static std::map<std::string, Assets::Loader> l;
  return l;
}
} // namespace

Template::~Template() { delete root_; }
Ref<GameObject> Template::rootRef() const { return Ref<GameObject>(root_); }

Ref<Object> DataObject::Add(std::unique_ptr<DataObject> obj) {
  Object* raw = obj.get();
  EngineInternal::LooseObjects(Engine::Get()).push_back(std::move(obj));
  return Ref<Object>(raw);
}

Object* DataObject::FindFirst(const std::function<bool(Object*)>& match) {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  for (auto& o : EngineInternal::LooseObjects(*e))
    if (!o->IsDestroyPending() && match(o.get())) return o.get();
  return nullptr;
}

const std::string& Assets::Dir() {
  static std::string fallback;
  if (Engine* e = Engine::Current(); e && !e->config().assetsDir.empty()) return e->config().assetsDir;
  if (fallback.empty()) {
    const char* env = std::getenv("QUORVEL_ASSETS");
    fallback = env && *env ? env : QUORVEL_DEFAULT_ASSETS_DIR;
  }
  return fallback;
}

std::string Assets::PathOf(std::string_view relative) { return Dir() + "/" + std::string(relative); }

void Assets::RegisterLoader(const std::string& endingOrScheme, Loader loader) {
  Loaders()[endingOrScheme] = std::move(loader);
}

void Assets::AdoptObject(std::unique_ptr<Object> obj) {
  EngineInternal::LooseObjects(Engine::Get()).push_back(std::move(obj));
}

Ref<Object> Assets::LoadAny(const std::string& path, const std::type_info& /*type*/) {
  Engine& e = Engine::Get();
  auto& cache = EngineInternal::AssetCache(e);
  if (auto it = cache.find(path); it != cache.end() && it->second.IsAlive()) return it->second;

  const Loader* loader = nullptr;
  if (size_t colon = path.find(':'); colon != std::string::npos) {
    auto it = Loaders().find(path.substr(0, colon + 1));
    if (it != Loaders().end()) loader = &it->second;
  }
  if (!loader) {
    // Longest matching ending wins (".mat.json" before ".json").
    size_t best = 0;
    for (auto& [ending, l] : Loaders())
      if (ending.size() > best && path.size() >= ending.size() &&
          path.compare(path.size() - ending.size(), ending.size(), ending) == 0) {
        best = ending.size();
        loader = &l;
      }
  }
  if (!loader) throw DataError(path + ": no loader for this kind of asset");
  std::unique_ptr<Object> obj = (*loader)(path, PathOf(path));
  if (!obj) throw DataError(path + ": could not be loaded");
  if (obj->name().empty()) obj->SetName(path);
  Ref<Object> ref(obj.get());
  EngineInternal::LooseObjects(e).push_back(std::move(obj));
  cache[path] = ref;
  return ref;
}

Ref<Template> Assets::LoadTemplate(const std::string& name) {
  Engine& e = Engine::Get();
  std::string key = "template:" + name;
  auto& cache = EngineInternal::AssetCache(e);
  if (auto it = cache.find(key); it != cache.end() && it->second.IsAlive()) return it->second.As<Template>();
  std::string file = "templates/" + name + ".json";
  const Json* inlineDoc = e.InlineTemplate(name);
  Json doc = inlineDoc ? *inlineDoc : SceneBuilder::ReadFile(file);
  std::vector<GameObject*> roots = SceneBuilder::Build(doc, file, nullptr);
  if (roots.size() != 1) {
    for (GameObject* r : roots) delete r;
    throw DataError(file + ": a template holds exactly one root object, found " + std::to_string(roots.size()));
  }
  auto t = std::make_unique<Template>();
  t->SetName(name);
  t->root_ = roots[0];
  Ref<Template> ref(t.get());
  EngineInternal::LooseObjects(e).push_back(std::move(t));
  cache[key] = ref;
  return ref;
}

} // namespace eng
