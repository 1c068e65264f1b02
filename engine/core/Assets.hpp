#pragma once
// Assets (meshes, materials, textures, templates) and data objects that live outside scenes.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"

namespace eng {

class GameObject;

// A scene-object tree kept in its own file, copied into scenes by Instantiate. Its objects are
// prototypes: they belong to no scene and receive no lifecycle calls.
class Template final : public Object {
public:
  ~Template() override;
  GameObject& root() const { return *root_; }
  Ref<GameObject> rootRef() const;

private:
  friend class SceneBuilder;
  friend class Engine;
  friend class Assets;
  GameObject* root_ = nullptr;
};

// The base of data objects that live outside every scene, created on demand and found by type.
class DataObject : public Object {
public:
  template <typename T>
  static Ref<T> Create();
  // The first data object of type T that exists; empty when none does.
  template <typename T>
  static Ref<T> Find();

private:
  static Ref<Object> Add(std::unique_ptr<DataObject> obj);
  static Object* FindFirst(const std::function<bool(Object*)>& match);
};

class Assets {
public:
  // The assets directory (scene files, templates, meshes, textures): the engine's configured
  // one, else FindDir(getenv("QUORVEL_ASSETS"), the running program's folder), found once.
  static const std::string& dir();
  // The first of: `environment` when set; the installed assets beside `programDir`
  // (<program dir>/../share/games/wallbreak/assets for a program in <prefix>/games); the source
  // tree's assets of the build; the assets under the install prefix of the build. A folder counts
  // when it holds project.json. None found: the source tree's path, for the error to name.
  static std::string FindDir(const char* environment, const std::filesystem::path& programDir);
  static std::string PathOf(std::string_view relative);

  // Loads (once, then from the cache) the asset at `path` below the assets directory; raises
  // DataError naming the file when it is missing or broken, or is not of the asked type.
  template <typename T>
  static Ref<T> Load(const std::string& path) {
    return LoadAny(path, typeid(T)).template As<T>();
  }
  static Ref<Object> LoadAny(const std::string& path, const std::type_info& type);
  static Ref<Template> LoadTemplate(const std::string& name);
  // What would keep LoadAny / LoadTemplate from loading it, as far as can be told without loading
  // (no loader for the kind, no file, no template of that name); empty when nothing is seen.
  static std::string AssetProblem(const std::string& path);
  static std::string TemplateProblem(const std::string& name);

  // Loaders by file ending (".png") or scheme ("builtin:"). The loader gets the relative path
  // and the full file path and returns the new asset or raises DataError.
  using Loader = std::function<std::unique_ptr<Object>(const std::string& relative, const std::string& full)>;
  static void RegisterLoader(const std::string& endingOrScheme, Loader loader);

  // Registers an asset made at run time; the engine keeps it until it is destroyed.
  template <typename T>
  static Ref<T> Adopt(std::unique_ptr<T> asset) {
    T* raw = asset.get();
    AdoptObject(std::unique_ptr<Object>(asset.release()));
    return Ref<T>(raw);
  }
  template <typename T, typename... A>
  static Ref<T> Create(A&&... args) {
    return Adopt(std::make_unique<T>(std::forward<A>(args)...));
  }

private:
  static void AdoptObject(std::unique_ptr<Object> obj);
};

template <typename T>
Ref<T> DataObject::Create() {
  auto obj = std::make_unique<T>();
  T* raw = obj.get();
  Add(std::move(obj));
  return Ref<T>(raw);
}
template <typename T>
Ref<T> DataObject::Find() {
  Object* o = FindFirst([](Object* x) { return dynamic_cast<T*>(x) != nullptr; });
  return o ? Ref<T>(static_cast<T*>(dynamic_cast<T*>(o))) : Ref<T>();
}

} // namespace eng
