#pragma once
// The registry of component types and their public fields, which scene and template files set
// and which copies of live objects carry over.
//
// Each module registers its types from a plain function (engine::RegisterCoreTypes,
// game::RegisterTypes, ...) that the program calls once at start-up, so nothing relies on static
// initialisers that a static library might drop:
//
//   reg.Add<WallManager>("WallManager")
//      .Field("MinInterval", &WallManager::MinInterval)
//      .Field("Sprine", &WallManager::Sprine);
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Errors.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Value.hpp"

namespace eng {

class Component;
class GameObject;
class Template;

// What a reference in a file can name, resolved by the scene builder.
class LoadContext {
public:
  virtual ~LoadContext() = default;
  // "path/to/object" from a root of the file, or an object's "id".
  virtual GameObject* FindObject(const std::string& ref) const = 0;
  virtual Ref<Template> LoadTemplate(const std::string& name) const = 0;
  // An asset of the given type from a path below the assets directory.
  virtual Ref<Object> LoadAsset(const std::string& path, const std::type_info& type) const = 0;
  // Where we are, for error messages: "stage3.json: object 'Vase' component BreakableObject field RubbleCount".
  std::string where;

  // A file that is only checked (SceneBuilder::Describe, before any object exists): references
  // are looked up instead of resolved, and read as empty.
  virtual bool checking() const { return false; }
  virtual bool HasObject(const std::string& /*ref*/) const { return true; }
  // Empty when the template or asset can be loaded as far as can be told without loading it;
  // else what is wrong.
  virtual std::string TemplateProblem(const std::string& /*name*/) const { return {}; }
  virtual std::string AssetProblem(const std::string& /*path*/) const { return {}; }
};

// Maps objects of an original tree to their copies while a tree is copied.
struct CloneMap {
  std::map<const Object*, Object*> map;
  Object* Find(const Object* o) const {
    auto it = map.find(o);
    return it == map.end() ? nullptr : it->second;
  }
};

enum class FieldFlags : uint32_t { None = 0, NonEditable = 1 };

struct FieldInfo {
  std::string name;
  FieldFlags flags = FieldFlags::None;
  std::function<void(Component&, const Json&, LoadContext&)> read;
  // Reads the value into a scratch one with a checking context: raises what `read` would.
  std::function<void(const Json&, LoadContext&)> check;
  std::function<void(const Component&, Component&, const CloneMap&)> copy;
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> make;
  std::vector<FieldInfo> fields;
  const FieldInfo* FindField(std::string_view n) const {
    for (auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
};

// Enumerations read from files by name or number.
class EnumNames {
public:
  template <typename E>
  static void Register(std::vector<std::pair<std::string, int>> names) {
    Table()[typeid(E)] = std::move(names);
  }
  static const std::vector<std::pair<std::string, int>>* Find(const std::type_info& t) {
    auto it = Table().find(t);
    return it == Table().end() ? nullptr : &it->second;
  }

private:
  static std::map<std::type_index, std::vector<std::pair<std::string, int>>>& Table();
};

// How one field type is read from a file and copied between objects.
template <typename M, typename = void>
struct FieldCodec; // specialised below; a missing one is a compile error at registration

namespace detail {
[[noreturn]] void FieldTypeError(const LoadContext& ctx, const char* expected, const Json& got);
[[noreturn]] void FieldRangeError(const LoadContext& ctx, long long min, unsigned long long max, const Json& got);
// Whether the integer `j` lies in [min, max].
bool IntegerFits(const Json& j, long long min, unsigned long long max);
float ReadFloat(const Json& j, const LoadContext& ctx);
Vector3 ReadVec3(const Json& j, const LoadContext& ctx);
Quaternion ReadRotation(const Json& j, const LoadContext& ctx);
Color ReadColor(const Json& j, const LoadContext& ctx);
Object* ResolveRef(const Json& j, LoadContext& ctx, const std::type_info& type,
                   const std::function<Object*(GameObject&)>& pick, const std::function<Object*(Object*)>& cast);
} // namespace detail

template <>
struct FieldCodec<bool> {
  static void Read(const Json& j, bool& v, LoadContext& ctx) {
    if (!j.isBoolean()) detail::FieldTypeError(ctx, "boolean", j);
    v = j.get<bool>();
  }
  static void Copy(const bool& s, bool& d, const CloneMap&) { d = s; }
};
template <typename M>
struct FieldCodec<M, std::enable_if_t<std::is_integral_v<M> && !std::is_same_v<M, bool>>> {
  static void Read(const Json& j, M& v, LoadContext& ctx) {
    if (!j.isNumberInteger()) detail::FieldTypeError(ctx, "integer", j);
    if (!detail::IntegerFits(j, std::numeric_limits<M>::min(), std::numeric_limits<M>::max()))
      detail::FieldRangeError(ctx, static_cast<long long>(std::numeric_limits<M>::min()),
                              static_cast<unsigned long long>(std::numeric_limits<M>::max()), j);
    v = j.get<M>();
  }
  static void Copy(const M& s, M& d, const CloneMap&) { d = s; }
};
template <typename M>
struct FieldCodec<M, std::enable_if_t<std::is_floating_point_v<M>>> {
  static void Read(const Json& j, M& v, LoadContext& ctx) { v = static_cast<M>(detail::ReadFloat(j, ctx)); }
  static void Copy(const M& s, M& d, const CloneMap&) { d = s; }
};
template <typename M>
struct FieldCodec<M, std::enable_if_t<std::is_enum_v<M>>> {
  static void Read(const Json& j, M& v, LoadContext& ctx) {
    if (j.isNumberInteger()) {
      v = static_cast<M>(j.get<int>());
      return;
    }
    if (j.isString())
      if (auto* names = EnumNames::Find(typeid(M)))
        for (auto& [n, val] : *names)
          if (n == j.get<std::string>()) {
            v = static_cast<M>(val);
            return;
          }
    detail::FieldTypeError(ctx, "enumeration value", j);
  }
  static void Copy(const M& s, M& d, const CloneMap&) { d = s; }
};
template <>
struct FieldCodec<std::string> {
  static void Read(const Json& j, std::string& v, LoadContext& ctx) {
    if (!j.isString()) detail::FieldTypeError(ctx, "string", j);
    v = j.get<std::string>();
  }
  static void Copy(const std::string& s, std::string& d, const CloneMap&) { d = s; }
};
template <>
struct FieldCodec<Vector2> {
  static void Read(const Json& j, Vector2& v, LoadContext& ctx) {
    if (!j.isArray() || j.size() != 2) detail::FieldTypeError(ctx, "[x, y]", j);
    v = {detail::ReadFloat(j[0], ctx), detail::ReadFloat(j[1], ctx)};
  }
  static void Copy(const Vector2& s, Vector2& d, const CloneMap&) { d = s; }
};
template <>
struct FieldCodec<Vector2Int> {
  static void Read(const Json& j, Vector2Int& v, LoadContext& ctx) {
    if (!j.isArray() || j.size() != 2 || !j[0].isNumberInteger() || !j[1].isNumberInteger())
      detail::FieldTypeError(ctx, "[x, y] integers", j);
    v = {j[0].get<int>(), j[1].get<int>()};
  }
  static void Copy(const Vector2Int& s, Vector2Int& d, const CloneMap&) { d = s; }
};
template <>
struct FieldCodec<Vector3> {
  static void Read(const Json& j, Vector3& v, LoadContext& ctx) { v = detail::ReadVec3(j, ctx); }
  static void Copy(const Vector3& s, Vector3& d, const CloneMap&) { d = s; }
};
template <>
struct FieldCodec<Vector4> {
  static void Read(const Json& j, Vector4& v, LoadContext& ctx) {
    if (!j.isArray() || j.size() != 4) detail::FieldTypeError(ctx, "[x, y, z, w]", j);
    v = {detail::ReadFloat(j[0], ctx), detail::ReadFloat(j[1], ctx), detail::ReadFloat(j[2], ctx),
         detail::ReadFloat(j[3], ctx)};
  }
  static void Copy(const Vector4& s, Vector4& d, const CloneMap&) { d = s; }
};
template <>
struct FieldCodec<Quaternion> {
  static void Read(const Json& j, Quaternion& v, LoadContext& ctx) { v = detail::ReadRotation(j, ctx); }
  static void Copy(const Quaternion& s, Quaternion& d, const CloneMap&) { d = s; }
};
template <>
struct FieldCodec<Color> {
  static void Read(const Json& j, Color& v, LoadContext& ctx) { v = detail::ReadColor(j, ctx); }
  static void Copy(const Color& s, Color& d, const CloneMap&) { d = s; }
};
template <>
struct FieldCodec<Rect> {
  static void Read(const Json& j, Rect& v, LoadContext& ctx) {
    if (!j.isArray() || j.size() != 4) detail::FieldTypeError(ctx, "[x, y, width, height]", j);
    v = {detail::ReadFloat(j[0], ctx), detail::ReadFloat(j[1], ctx), detail::ReadFloat(j[2], ctx),
         detail::ReadFloat(j[3], ctx)};
  }
  static void Copy(const Rect& s, Rect& d, const CloneMap&) { d = s; }
};

// References: {"ref": "path/or/id"} for an object of the same file (a component reference takes
// the first component of its type on that object), {"template": "Name"} for the root of a
// template (or its first component of the field's type), {"asset": "path"} for an asset, null
// for none.
template <typename T>
struct FieldCodec<Ref<T>> {
  static void Read(const Json& j, Ref<T>& v, LoadContext& ctx) {
    Object* o = detail::ResolveRef(
        j, ctx, typeid(T), [](GameObject& g) -> Object* { return Pick(g); },
        [](Object* o) -> Object* { return dynamic_cast<T*>(o) ? o : nullptr; });
    v = o ? Ref<T>::FromParts(o->controlBlock(), dynamic_cast<T*>(o)) : Ref<T>();
  }
  static void Copy(const Ref<T>& s, Ref<T>& d, const CloneMap& map) {
    Object* o = s.object();
    if (Object* c = map.Find(o))
      d = Ref<T>::FromParts(c->controlBlock(), dynamic_cast<T*>(c));
    else
      d = s;
  }
  static Object* Pick(GameObject& g);
};

template <typename E>
struct FieldCodec<std::vector<E>> {
  static void Read(const Json& j, std::vector<E>& v, LoadContext& ctx) {
    if (!j.isArray()) detail::FieldTypeError(ctx, "list", j);
    v.clear();
    v.resize(j.size());
    std::string base = ctx.where;
    for (size_t i = 0; i < j.size(); ++i) {
      ctx.where = base + "[" + std::to_string(i) + "]";
      E e{};
      FieldCodec<E>::Read(j[i], e, ctx);
      v[i] = std::move(e);
    }
    ctx.where = base;
  }
  static void Copy(const std::vector<E>& s, std::vector<E>& d, const CloneMap& map) {
    d.clear();
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) FieldCodec<E>::Copy(s[i], d[i], map);
  }
};

template <typename T>
class TypeBuilder {
public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}
  template <typename M, typename C>
  TypeBuilder& Field(std::string name, M C::*member, FieldFlags flags = FieldFlags::None) {
    static_assert(std::is_base_of_v<C, T>);
    FieldInfo f;
    f.name = std::move(name);
    f.flags = flags;
    f.read = [member](Component& c, const Json& j, LoadContext& ctx) {
      FieldCodec<M>::Read(j, static_cast<C&>(static_cast<T&>(c)).*member, ctx);
    };
    f.copy = [member](const Component& s, Component& d, const CloneMap& map) {
      FieldCodec<M>::Copy(static_cast<const C&>(static_cast<const T&>(s)).*member,
                          static_cast<C&>(static_cast<T&>(d)).*member, map);
    };
    f.check = &CheckValue<M>;
    info_.fields.push_back(std::move(f));
    return *this;
  }
  // A field read and copied through accessors (for values with side effects when set).
  template <typename M>
  TypeBuilder& Property(std::string name, std::function<M(const T&)> get, std::function<void(T&, const M&)> set) {
    FieldInfo f;
    f.name = std::move(name);
    f.read = [set](Component& c, const Json& j, LoadContext& ctx) {
      M v{};
      FieldCodec<M>::Read(j, v, ctx);
      set(static_cast<T&>(c), v);
    };
    f.copy = [get, set](const Component& s, Component& d, const CloneMap& map) {
      M v{};
      FieldCodec<M>::Copy(get(static_cast<const T&>(s)), v, map);
      set(static_cast<T&>(d), v);
    };
    f.check = &CheckValue<M>;
    info_.fields.push_back(std::move(f));
    return *this;
  }
  // Takes over the fields of a registered base type.
  TypeBuilder& Inherit(std::string_view baseName);

private:
  template <typename M>
  static void CheckValue(const Json& j, LoadContext& ctx) {
    M scratch{};
    FieldCodec<M>::Read(j, scratch, ctx);
  }
  TypeInfo& info_;
};

class TypeRegistry {
public:
  static TypeRegistry& Get();

  template <typename T>
  TypeBuilder<T> Add(std::string name) {
    TypeInfo& info = Insert(name, typeid(T));
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      info.make = [] { return std::unique_ptr<Component>(new T()); };
    return TypeBuilder<T>(info);
  }
  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(const std::type_info& t) const;
  const TypeInfo* FindFor(const Component& c) const;
  // A new engine's registry starts with copies of the process's types (InheritedService).
  void InheritFrom(const TypeRegistry& process);

private:
  TypeInfo& Insert(const std::string& name, const std::type_info& t);
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::map<std::string, TypeInfo*, std::less<>> byName_;
  std::map<std::type_index, TypeInfo*> byType_;
};

template <typename T>
TypeBuilder<T>& TypeBuilder<T>::Inherit(std::string_view baseName) {
  const TypeInfo* base = TypeRegistry::Get().Find(baseName);
  if (!base) throw InvalidOperationError("base type '" + std::string(baseName) + "' is not registered yet");
  for (auto& f : base->fields) info_.fields.push_back(f);
  return *this;
}

} // namespace eng

#include "engine/core/GameObject.hpp"

namespace eng {
template <typename T>
Object* FieldCodec<Ref<T>>::Pick(GameObject& g) {
  if constexpr (std::is_same_v<T, GameObject>) {
    return &g;
  } else {
    for (auto& c : g.components())
      if (dynamic_cast<T*>(c.get())) return c.get();
    return nullptr;
  }
}
} // namespace eng
