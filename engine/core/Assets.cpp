/*
 * Finds the assets folder and turns asset paths and template names into objects the engine owns. A
 * load first tries the engine's cache, which holds references only: the objects live in its
 * loose-object list, and an entry whose object has died is loaded again. Otherwise a path goes to
 * a loader chosen by scheme or ending, and a template is built from an inline document or a JSON
 * file. The problem checks make similar lookups without loading. Loaders are shared by the whole
 * process, so they must be registered before the first load that needs them.
 */
#include "engine/core/Assets.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

#include "engine/core/Engine.hpp"
#include "engine/core/EngineInternal.hpp"
#include "engine/core/SceneData.hpp"

#ifndef QUORVEL_DEFAULT_ASSETS_DIR
// A relative value is resolved against the working directory, unlike the next one, which is joined
// to the program's folder.
#define QUORVEL_DEFAULT_ASSETS_DIR "assets"
#endif
#ifndef QUORVEL_ASSETS_FROM_PROGRAM
#define QUORVEL_ASSETS_FROM_PROGRAM "../share/games/wallbreak/assets"
#endif
#ifndef QUORVEL_INSTALLED_ASSETS_DIR
#define QUORVEL_INSTALLED_ASSETS_DIR "/usr/local/share/games/wallbreak/assets"
#endif

namespace eng {
namespace {
std::map<std::string, Assets::Loader>& Loaders() {
  // A function-local static is made on first use, so registering a loader does not depend on the
  // order of static initialisation.
  static std::map<std::string, Assets::Loader> l;
  return l;
}
// A folder that holds the assets (their project file), made absolute; empty when it does not.
std::string AssetsAt(const std::filesystem::path& dir) {
  // The error_code overloads turn a folder that cannot be read into "not here" instead of an
  // exception, so the search goes on to the next candidate.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(dir / "project.json", ec)) return {};
  std::filesystem::path full = std::filesystem::weakly_canonical(dir, ec);
  return (ec ? dir : full).string();
}

// The folder of the running program, from the link the kernel keeps to it.
std::filesystem::path ProgramDir() {
  // Empty when the link cannot be read, for example without /proc; FindDir then skips the
  // candidate beside the program.
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

} // namespace

// A non-empty environment value wins unchecked, even without a project file. The others must hold
// one: first relative to the program (/opt/g/bin leads to /opt/g/share/games/wallbreak/assets with
// the default setting), then the default folder, then the installed one. If none fits, the default
// is returned anyway, so later errors can name a path.
std::string Assets::FindDir(const char* environment, const std::filesystem::path& programDir) {
  if (environment && *environment) return environment;
  std::string found;
  if (!programDir.empty()) found = AssetsAt(programDir / QUORVEL_ASSETS_FROM_PROGRAM);
  if (found.empty()) found = AssetsAt(QUORVEL_DEFAULT_ASSETS_DIR);
  if (found.empty()) found = AssetsAt(QUORVEL_INSTALLED_ASSETS_DIR);
  return found.empty() ? QUORVEL_DEFAULT_ASSETS_DIR : found;
}

// The template owns its root through a plain pointer, so the object tree must not be deleted
// elsewhere.
Template::~Template() { delete root_; }
Ref<GameObject> Template::rootRef() const { return Ref<GameObject>(root_); }

Ref<Object> DataObject::Add(std::unique_ptr<DataObject> obj) {
  // Taken before the move, which leaves obj null.
  Object* raw = obj.get();
  EngineInternal::LooseObjects(Engine::Get()).push_back(std::move(obj));
  return Ref<Object>(raw);
}

// Returns the first match in list order and passes over objects already waiting to be destroyed.
// The callback should not add loose objects, since growing the list may invalidate this loop.
Object* DataObject::FindFirst(const std::function<bool(Object*)>& match) {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  for (auto& o : EngineInternal::LooseObjects(*e))
    if (!o->isDestroyPending() && match(o.get())) return o.get();
  return nullptr;
}

// The engine's configured folder is read anew on each call, while the search result is kept for
// the process, so changing the environment variable after the first search has no effect.
const std::string& Assets::dir() {
  static std::string fallback;
  if (Engine* e = Engine::Current(); e && !e->config().assetsDir.empty()) return e->config().assetsDir;
  if (fallback.empty()) fallback = FindDir(std::getenv("QUORVEL_ASSETS"), ProgramDir());
  return fallback;
}

std::string Assets::PathOf(std::string_view relative) { return dir() + "/" + std::string(relative); }

void Assets::RegisterLoader(const std::string& endingOrScheme, Loader loader) {
  Loaders()[endingOrScheme] = std::move(loader);
}

void Assets::AdoptObject(std::unique_ptr<Object> obj) {
  EngineInternal::LooseObjects(Engine::Get()).push_back(std::move(obj));
}

// Returns an empty string when no problem is found. This covers only the cache, the loader and the
// file's existence; a file with bad contents still fails when loaded.
std::string Assets::AssetProblem(const std::string& path) {
  Engine& e = Engine::Get();
  auto& cache = EngineInternal::AssetCache(e);
  if (auto it = cache.find(path); it != cache.end() && it->second.isAlive()) return {};
  if (size_t colon = path.find(':'); colon != std::string::npos && Loaders().count(path.substr(0, colon + 1)))
    return {}; // made by its scheme's loader, not read from a file
  bool loader = false;
  // One matching ending is enough here; which loader wins matters only in LoadAny.
  for (auto& [ending, l] : Loaders())
    loader |= path.size() >= ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0;
  if (!loader) return path + ": no loader for this kind of asset";
  if (!std::filesystem::exists(PathOf(path))) return path + ": file not found (" + PathOf(path) + ")";
  return {};
}

std::string Assets::TemplateProblem(const std::string& name) {
  Engine& e = Engine::Get();
  auto& cache = EngineInternal::AssetCache(e);
  if (auto it = cache.find("template:" + name); it != cache.end() && it->second.isAlive()) return {};
  if (e.InlineTemplate(name)) return {};
  std::string file = "templates/" + name + ".json";
  if (!std::filesystem::exists(PathOf(file))) return file + ": file not found (" + PathOf(file) + ")";
  return {};
}

Ref<Object> Assets::LoadAny(const std::string& path, const std::type_info& /*type*/) {
  Engine& e = Engine::Get();
  auto& cache = EngineInternal::AssetCache(e);
  if (auto it = cache.find(path); it != cache.end() && it->second.isAlive()) return it->second;

  const Loader* loader = nullptr;
  // Scheme keys include their colon: "gen:box" looks up "gen:". An unknown scheme falls through to
  // the endings.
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
  // A failed load throws before anything is cached, so the next call tries again. The loader
  // pointer stays valid even if more loaders are registered meanwhile, because std::map does not
  // move its entries.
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
  // The prefix keeps a template and an asset of the same name apart in the shared cache;
  // TemplateProblem must use the same key.
  std::string key = "template:" + name;
  auto& cache = EngineInternal::AssetCache(e);
  if (auto it = cache.find(key); it != cache.end() && it->second.isAlive()) return it->second.As<Template>();
  std::string file = "templates/" + name + ".json";
  // An inline template takes precedence over a file of the same name. The file path is still
  // passed on to Build and used in the error below.
  const Json* inlineDoc = e.InlineTemplate(name);
  Json doc = inlineDoc ? *inlineDoc : SceneBuilder::ReadFile(file);
  std::vector<GameObject*> roots = SceneBuilder::Build(doc, file, nullptr);
  // The built roots are plain pointers owned here until the template takes one, so a document with
  // two roots has both deleted before the throw.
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
