/*
 * Keeps the records that tie component types to their fields, and turns JSON values into engine
 * values for those fields. Registration goes through Insert, which files one owned record under
 * both its name and its C++ type; the Find functions return null for unknown types. The readers in
 * detail are called by the field codecs and report bad data by throwing DataError prefixed with
 * ctx.where, so the caller must keep that path current. ResolveRef serves both real loading and
 * check-only passes, chosen by ctx.checking().
 */
#include "engine/core/Registry.hpp"

#include <algorithm>
#include <cctype>

#include "engine/core/Assets.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Services.hpp"

namespace eng {

namespace {
struct EnumTable {
  std::map<std::type_index, std::vector<std::pair<std::string, int>>> names;
};
} // namespace

// An engine starts with the enumeration names and types the program registered before it (in
// the process's set); what it registers while it runs stays its own.
std::map<std::type_index, std::vector<std::pair<std::string, int>>>& EnumNames::Table() {
  return InheritedService<EnumTable>().names;
}

TypeRegistry& TypeRegistry::Get() { return InheritedService<TypeRegistry>(); }

// The records are held by unique_ptr, so the registry cannot be copied as a whole. Each record is
// cloned and both indexes are pointed at the clone, so replacing fields here leaves the process's
// set untouched.
void TypeRegistry::InheritFrom(const TypeRegistry& process) {
  for (const auto& info : process.types_) {
    auto copy = std::make_unique<TypeInfo>(*info);
    byName_[copy->name] = copy.get();
    byType_[copy->type] = copy.get();
    types_.push_back(std::move(copy));
  }
}

TypeInfo& TypeRegistry::Insert(const std::string& name, const std::type_info& t) {
  if (auto it = byName_.find(name); it != byName_.end()) {
    // Registering twice (tests set up more than once) replaces the fields.
    it->second->fields.clear();
    // The record stays at the same address, so TypeInfo pointers from Find remain valid, but
    // FieldInfo pointers taken before the clear do not.
    return *it->second;
  }
  // `make` is still empty here. Add fills it only for default-constructible, non-abstract types,
  // so a registered type may have no factory.
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->type = t;
  TypeInfo* raw = info.get();
  types_.push_back(std::move(info));
  byName_[name] = raw;
  byType_[t] = raw;
  return *raw;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}
const TypeInfo* TypeRegistry::Find(const std::type_info& t) const {
  auto it = byType_.find(t);
  return it == byType_.end() ? nullptr : it->second;
}
// typeid on the reference yields the object's dynamic type. The match is exact: a subclass that is
// not registered gives null even when its base is.
const TypeInfo* TypeRegistry::FindFor(const Component& c) const { return Find(typeid(c)); }

namespace detail {

[[noreturn]] void FieldTypeError(const LoadContext& ctx, const char* expected, const Json& got) {
  std::string g = got.dump();
  // Keeps the message short: a 200-character value is cut to 57 characters plus the dots, 60 in
  // all.
  if (g.size() > 60) g = g.substr(0, 57) + "...";
  throw DataError(ctx.where + ": expected " + expected + ", got " + g);
}

[[noreturn]] void FieldRangeError(const LoadContext& ctx, long long min, unsigned long long max, const Json& got) {
  throw DataError(ctx.where + ": expected an integer from " + std::to_string(min) + " to " + std::to_string(max) +
                  ", got " + got.dump());
}

// `j` must already be known to be an integer. Unsigned values are compared as unsigned because one
// above the long long maximum would not survive the signed read. For a signed -5, `v < 0` stops
// before the cast, which would turn it into a huge number and fail the upper bound.
bool IntegerFits(const Json& j, long long min, unsigned long long max) {
  if (j.isNumberUnsigned()) return j.get<unsigned long long>() <= max;
  const auto v = j.get<long long>();
  return v >= min && (v < 0 || static_cast<unsigned long long>(v) <= max);
}

float ReadFloat(const Json& j, const LoadContext& ctx) {
  if (!j.isNumber()) FieldTypeError(ctx, "number", j);
  return j.get<float>();
}

Vector3 ReadVec3(const Json& j, const LoadContext& ctx) {
  if (!j.isArray() || j.size() != 3) FieldTypeError(ctx, "[x, y, z]", j);
  return {ReadFloat(j[0], ctx), ReadFloat(j[1], ctx), ReadFloat(j[2], ctx)};
}

// Euler angles in degrees [x, y, z], or {"quat": [x, y, z, w]}.
Quaternion ReadRotation(const Json& j, const LoadContext& ctx) {
  if (j.isArray()) return math::Euler(ReadVec3(j, ctx));
  if (j.isObject() && j.contains("quat") && j["quat"].isArray() && j["quat"].size() == 4) {
    auto& q = j["quat"];
    // The file stores w last, but the constructor takes it first, hence q[3] in front. Normalising
    // lets files give any non-zero length: [0, 0, 0, 2] becomes [0, 0, 0, 1].
    return glm::normalize(
        Quaternion(ReadFloat(q[3], ctx), ReadFloat(q[0], ctx), ReadFloat(q[1], ctx), ReadFloat(q[2], ctx)));
  }
  FieldTypeError(ctx, "[x, y, z] degrees or {\"quat\": [x, y, z, w]}", j);
}

// [r, g, b] or [r, g, b, a] from 0 to 1, or "#rrggbb" / "#rrggbbaa".
Color ReadColor(const Json& j, const LoadContext& ctx) {
  // Array components are not clamped to the 0 to 1 range.
  if (j.isArray() && (j.size() == 3 || j.size() == 4))
    return {ReadFloat(j[0], ctx), ReadFloat(j[1], ctx), ReadFloat(j[2], ctx),
            j.size() == 4 ? ReadFloat(j[3], ctx) : 1.0f};
  if (j.isString()) {
    std::string s = j.get<std::string>();
    // Hex digits only: std::stoi alone would also take signs and spaces ("#-1-1-1").
    const bool digits = s.size() > 1 && std::all_of(s.begin() + 1, s.end(), [](char ch) {
                          return std::isxdigit(static_cast<unsigned char>(ch)) != 0;
                        });
    if (digits && s[0] == '#' && (s.size() == 7 || s.size() == 9)) {
      // Each pair of digits is one channel: "#ff8000" gives 255/255 = 1, 128/255 = about 0.5 and
      // 0, with alpha 1 as no fourth pair follows.
      auto hex = [&](size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
      try {
        return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
      } catch (const std::exception&) {
      }
    }
  }
  FieldTypeError(ctx, "colour [r, g, b(, a)] or \"#rrggbb\"", j);
}

// Null means "no reference" or, while checking, "looks resolvable"; failures throw instead. If
// several keys are present, "ref" wins over "template", and "template" over "asset".
Object* ResolveRef(const Json& j, LoadContext& ctx, const std::type_info& type,
                   const std::function<Object*(GameObject&)>& pick, const std::function<Object*(Object*)>& cast) {
  if (j.isNull()) return nullptr;
  if (!j.isObject()) FieldTypeError(ctx, "{\"ref\": ...}, {\"template\": ...}, {\"asset\": ...} or null", j);
  std::string tname = TypeNameOf(type);
  if (j.contains("ref")) {
    if (!j["ref"].isString()) FieldTypeError(ctx, "object path", j["ref"]);
    std::string ref = j["ref"].get<std::string>();
    if (ctx.checking()) {
      if (!ctx.HasObject(ref))
        throw DataError(ctx.where + ": dangling reference '" + ref + "' (no such object in this file)");
      // No object exists yet during a check, so a missing component of the wanted type only shows
      // up on the real load below.
      return nullptr;
    }
    GameObject* g = ctx.FindObject(ref);
    if (!g) throw DataError(ctx.where + ": dangling reference '" + ref + "' (no such object in this file)");
    Object* o = pick(*g);
    if (!o) throw DataError(ctx.where + ": object '" + ref + "' has no " + tname);
    return o;
  }
  if (j.contains("template")) {
    if (!j["template"].isString()) FieldTypeError(ctx, "template name", j["template"]);
    std::string name = j["template"].get<std::string>();
    if (ctx.checking()) {
      if (std::string problem = ctx.TemplateProblem(name); !problem.empty())
        throw DataError(ctx.where + ": template '" + name + "': " + problem);
      return nullptr;
    }
    Ref<Template> t = ctx.LoadTemplate(name);
    // A field of type Template wants the template itself, not its root object or a component on
    // it.
    if (type == typeid(Template)) return t.object();
    Object* o = pick(t->root());
    if (!o) throw DataError(ctx.where + ": template '" + name + "' has no " + tname);
    return o;
  }
  if (j.contains("asset")) {
    if (!j["asset"].isString()) FieldTypeError(ctx, "asset path", j["asset"]);
    std::string path = j["asset"].get<std::string>();
    if (ctx.checking()) {
      if (std::string problem = ctx.AssetProblem(path); !problem.empty())
        throw DataError(ctx.where + ": asset '" + path + "': " + problem);
      return nullptr;
    }
    Ref<Object> a = ctx.LoadAsset(path, type);
    // `cast` gives null when the loaded asset is not of the field's type, which becomes the error
    // below.
    Object* o = cast(a.object());
    if (!o) throw DataError(ctx.where + ": asset '" + path + "' is not a " + tname);
    return o;
  }
  FieldTypeError(ctx, "{\"ref\": ...}, {\"template\": ...}, {\"asset\": ...} or null", j);
}

} // namespace detail
} // namespace eng
