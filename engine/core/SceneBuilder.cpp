/*
 * Turns scene and template JSON into game objects, and copies existing object trees. Describe
 * checks a document into plain descriptions without creating objects; Create then makes all
 * objects before it reads their fields, so a reference may point forward in the file. Each stage
 * has its own LoadContext, one searching descriptions and the other real objects, and both try ids
 * before paths. The context's where must be set before each step, because error messages are built
 * from it. Clone works in two passes as well: the tree and a map from old to new, then the fields.
 */
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Assets.hpp"
#include "engine/core/Errors.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/RunningEngine.hpp"
#include "engine/core/SceneData.hpp"
#include "engine/core/SceneDescription.hpp"

namespace eng {

// The caller holds the only link to the new object until it is given a parent or put in a list of
// roots, so a failure before that would lose it.
GameObject* SceneBuilder::NewObject(std::string name, SceneData* scene) {
  return new GameObject(std::move(name), scene);
}

void SceneBuilder::LinkChild(GameObject& child, GameObject& parent) {
  child.transform().parent_ = &parent.transform();
  // The counter is raised before use, so children are numbered in the order they are linked,
  // matching their order in children_.
  child.siblingSeq_ = ++parent.lastChildSeq_;
  parent.transform().children_.push_back(&child.transform());
}

// Copies the local values only; the parent link and the children are left as they are, which lets
// a copy stand under a different parent.
void SceneBuilder::CopyTransform(const Transform& from, Transform& to) {
  to.localPosition_ = from.localPosition_;
  to.localRotation_ = from.localRotation_;
  to.localScale_ = from.localScale_;
}

// Writes the flag directly, without the public setter, as lifecycle calls are the business of the
// builder's caller.
void SceneBuilder::SetEnabledRaw(Component& c, bool on) { c.enabled_ = on; }
void SceneBuilder::SetActiveRaw(GameObject& g, bool on) { g.activeSelf_ = on; }

namespace {

// DescribeObject refuses any key not listed here, so a new object key has to be added both here
// and to the reading code there.
const char* const kObjectKeys[] = {"name",     "id",       "tag",   "layer",      "active",
                                   "position", "rotation", "scale", "components", "children"};

// Where the reader is, for messages. Nothing is resolved while a file is checked: a reference
// to an object is looked up among the file's described objects (ids, then paths from the roots,
// as FileContext finds them), templates and assets in the project.
class DescribeContext final : public LoadContext {
public:
  // Both stay null until Describe has read every object, as a lookup made earlier would miss
  // objects further down the file.
  const std::vector<ObjectDescription>* roots = nullptr;
  std::map<std::string, bool>* ids = nullptr;

  GameObject* FindObject(const std::string&) const override { return nullptr; }
  Ref<Template> LoadTemplate(const std::string&) const override { return {}; }
  Ref<Object> LoadAsset(const std::string&, const std::type_info&) const override { return {}; }
  bool checking() const override { return true; }
  bool HasObject(const std::string& ref) const override {
    if (ids && ids->count(ref)) return true;
    if (!roots) return false;
    // For "Car/Body/Door", first is "Car" and "Body/Door" is searched below it. Without a slash,
    // the root's name alone decides. If the rest is not found below one root, a later root of the
    // same name is still tried.
    std::string_view path = ref;
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (const ObjectDescription& r : *roots)
      if (r.name == first && (slash == std::string_view::npos || FindBelow(r, path.substr(slash + 1)))) return true;
    return false;
  }
  std::string TemplateProblem(const std::string& name) const override { return Assets::TemplateProblem(name); }
  std::string AssetProblem(const std::string& path) const override { return Assets::AssetProblem(path); }

private:
  // Transform::Find over descriptions: at each level the first child of that name.
  static bool FindBelow(const ObjectDescription& from, std::string_view path) {
    // Goes down one level per part and does not backtrack: with two children named "Body", only
    // the first is searched for "Door", even if the second is the one that has it.
    const ObjectDescription* cur = &from;
    while (!path.empty()) {
      size_t slash = path.find('/');
      std::string_view part = path.substr(0, slash);
      const ObjectDescription* next = nullptr;
      for (const ObjectDescription& c : cur->children)
        if (c.name == part) {
          next = &c;
          break;
        }
      if (!next) return false;
      cur = next;
      // The last part leaves an empty path, which ends the loop with success; a trailing slash
      // ends it the same way.
      path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return true;
  }
};

// The components' fields, once every object of the file is described (a reference may name any
// of them): names, values and references, with the messages their reading would give.
void CheckFields(const ObjectDescription& d, const std::string& file, DescribeContext& ctx) {
  for (const ComponentDescription& c : d.components)
    for (auto& [key, value] : c.fields) {
      ctx.where = file + ": " + c.where + " field " + key;
      if (key == "enabled") {
        // The value is read into a throwaway, just to raise the codec's error for a wrong type;
        // Create reads it again for real. "enabled" is handled by name since it belongs to every
        // component and is not looked up among the type's fields.
        bool on = true;
        FieldCodec<bool>::Read(value, on, ctx);
        continue;
      }
      const FieldInfo* f = c.type->FindField(key);
      if (!f) throw DataError(file + ": " + c.where + ": unknown field '" + key + "'");
      // A field without a check passes here, and any trouble with its value shows only when Create
      // reads it.
      if (f->check) f->check(value, ctx);
    }
  for (const ObjectDescription& k : d.children) CheckFields(k, file, ctx);
}

// Called before the value's shape has been checked, so it accepts anything and gives "?" where no
// usable name exists.
std::string ObjName(const Value& j) {
  return j.isObject() && j.contains("name") && j["name"].isString() ? j["name"].get<std::string>() : std::string("?");
}

// One object of the file and its children, checked in the order the file is read: keys, name,
// id, tag, layer, active, the transform, the component types, then the children.
ObjectDescription DescribeObject(const Value& j, const std::string& file, DescribeContext& ctx,
                                 std::map<std::string, bool>& ids, const ProjectSettings& settings,
                                 const std::string& parentWhere) {
  ObjectDescription d;
  // Places build up from the root: a Wheel inside Car reads "object 'Car' / object 'Wheel'", and
  // its components append " component " and their type.
  d.where = parentWhere + "object '" + ObjName(j) + "'";
  const std::string& where = d.where;
  ctx.where = file + ": " + where;
  // The code after this and the similar checks below uses the value unguarded, so it relies on
  // FieldTypeError raising and not returning.
  if (!j.isObject()) detail::FieldTypeError(ctx, "object", j);
  for (auto& [k, _] : j.items()) {
    bool known = false;
    for (const char* key : kObjectKeys) known |= k == key;
    if (!known) throw DataError(ctx.where + ": unknown key '" + k + "'");
  }
  if (!j.contains("name") || !j["name"].isString()) throw DataError(ctx.where + ": missing \"name\"");
  d.name = j["name"].get<std::string>();

  // Each optional key that is absent leaves its description field unset, and CreateObject then
  // keeps the new object's own default.
  if (j.contains("id")) {
    if (!j["id"].isString()) detail::FieldTypeError(ctx, "string id", j["id"]);
    std::string id = j["id"].get<std::string>();
    // The map is shared through the recursion, so an id must be unique in the whole file and not
    // just among siblings.
    if (!ids.emplace(id, true).second) throw DataError(ctx.where + ": id '" + id + "' is used twice");
    d.id = id;
  }
  if (j.contains("tag")) {
    ctx.where = file + ": " + where + " tag";
    if (!j["tag"].isString()) detail::FieldTypeError(ctx, "tag name", j["tag"]);
    std::string tag = j["tag"].get<std::string>();
    if (!settings.KnowsTag(tag)) throw DataError(ctx.where + ": unknown tag '" + tag + "'");
    d.tag = tag;
  }
  if (j.contains("layer")) {
    ctx.where = file + ": " + where + " layer";
    const Value& l = j["layer"];
    // Stays -1 for a value that is neither integer nor string, and LayerByName gives -1 for an
    // unknown name, so one range check covers every bad case: 31 passes, 32 and -1 are refused.
    int layer = -1;
    if (l.isNumberInteger())
      layer = l.get<int>();
    else if (l.isString())
      layer = settings.LayerByName(l.get<std::string>());
    if (layer < 0 || layer > 31) throw DataError(ctx.where + ": unknown layer " + l.dump());
    d.layer = layer;
  }
  if (j.contains("active")) {
    ctx.where = file + ": " + where + " active";
    bool a = true;
    FieldCodec<bool>::Read(j["active"], a, ctx);
    d.active = a;
  }
  if (j.contains("position")) {
    ctx.where = file + ": " + where + " position";
    d.position = detail::ReadVec3(j["position"], ctx);
  }
  if (j.contains("rotation")) {
    ctx.where = file + ": " + where + " rotation";
    d.rotation = detail::ReadRotation(j["rotation"], ctx);
  }
  if (j.contains("scale")) {
    ctx.where = file + ": " + where + " scale";
    d.scale = detail::ReadVec3(j["scale"], ctx);
  }
  if (j.contains("components")) {
    const Value& comps = j["components"];
    ctx.where = file + ": " + where + " components";
    if (!comps.isArray()) detail::FieldTypeError(ctx, "list of components", comps);
    for (const Value& cj : comps) {
      // Set again for each component, so that an error in one is not reported under the "
      // components" place used for the list itself.
      ctx.where = file + ": " + where;
      if (!cj.isObject() || !cj.contains("type") || !cj["type"].isString())
        throw DataError(ctx.where + ": a component needs a \"type\"");
      std::string tname = cj["type"].get<std::string>();
      const TypeInfo* info = TypeRegistry::Get().Find(tname);
      if (!info) throw DataError(ctx.where + ": unknown component type '" + tname + "'");
      if (!info->make) throw DataError(ctx.where + ": component type '" + tname + "' cannot be created from a file");
      ComponentDescription c;
      c.type = info;
      c.where = where + " component " + tname;
      for (auto& [key, value] : cj.items())
        if (key != "type") c.fields.emplace_back(key, value);
      d.components.push_back(std::move(c));
    }
  }
  if (j.contains("children")) {
    const Value& kids = j["children"];
    ctx.where = file + ": " + where + " children";
    if (!kids.isArray()) detail::FieldTypeError(ctx, "list of objects", kids);
    // Children are described depth first with the same ids map and context; ctx.where is left at
    // the last child, so nothing after this may rely on it.
    for (const Value& k : kids) d.children.push_back(DescribeObject(k, file, ctx, ids, settings, where + " / "));
  }
  return d;
}

// References while objects are created: paths from the file's roots and ids of its objects.
class FileContext final : public LoadContext {
public:
  // Also the list that Create deletes from when building fails, so a root has to be entered as
  // soon as it exists.
  std::vector<GameObject*> roots;
  std::map<std::string, GameObject*> ids;

  // Must find what DescribeContext::HasObject accepts, or a file could pass the check and fail
  // here. An id wins over a path: with an object whose id is "Door" and a root named "Door", the
  // reference "Door" gives the one with the id.
  GameObject* FindObject(const std::string& ref) const override {
    if (auto it = ids.find(ref); it != ids.end()) return it->second;
    std::string_view path = ref;
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (GameObject* r : roots)
      if (r->name() == first) {
        if (slash == std::string_view::npos) return r;
        if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
      }
    return nullptr;
  }
  // Errors of what a file refers to say where the file refers to it.
  Ref<Template> LoadTemplate(const std::string& name) const override {
    try {
      return Assets::LoadTemplate(name);
    } catch (const DataError& e) {
      throw DataError(where + ": template '" + name + "': " + e.what());
    }
  }
  Ref<Object> LoadAsset(const std::string& path, const std::type_info& type) const override {
    try {
      return Assets::LoadAny(path, type);
    } catch (const DataError& e) {
      throw DataError(where + ": asset '" + path + "': " + e.what());
    }
  }
};

// Both pointers are borrowed: the component belongs to its object, and the description to the
// SceneDescription given to Create, which must outlive the field pass.
struct PendingFields {
  Component* component;
  const ComponentDescription* description;
};

void CreateObject(const ObjectDescription& d, const std::string& file, FileContext& ctx, SceneData* scene,
                  GameObject* parent, std::vector<PendingFields>& pending) {
  ctx.where = file + ": " + d.where;
  GameObject* g = SceneBuilder::NewObject(d.name, scene);
  // Link before anything can throw, so that the caller's clean-up reaches the object.
  if (parent)
    SceneBuilder::LinkChild(*g, *parent);
  else
    ctx.roots.push_back(g);
  if (d.id) ctx.ids.emplace(*d.id, g);
  if (d.tag) g->SetTag(*d.tag);
  if (d.layer) g->SetLayer(*d.layer);
  // Set raw, so an object described as inactive gets its flag before it has any of its components
  // from the file.
  if (d.active) SceneBuilder::SetActiveRaw(*g, *d.active);
  Transform& t = g->transform();
  if (d.position) t.SetLocalPosition(*d.position);
  if (d.rotation) t.SetLocalRotation(*d.rotation);
  if (d.scale) t.SetLocalScale(*d.scale);
  for (const ComponentDescription& c : d.components) {
    ctx.where = file + ": " + d.where;
    Component& comp = g->AddComponentRaw(c.type->make());
    // Fields wait here because they may name objects not created yet. Entries run parent before
    // child and in file order, which is also the order the fields are read in.
    pending.push_back({&comp, &c});
  }
  for (const ObjectDescription& k : d.children) CreateObject(k, file, ctx, scene, g, pending);
}

// Create calls this on roots only, and counts on a parent's deletion taking its children along.
void DeleteTree(GameObject* g) { delete g; }

} // namespace

Json SceneBuilder::ReadFile(const std::string& relativePath) {
  std::string full = Assets::PathOf(relativePath);
  // Binary mode hands the parser the file's bytes as they are, without newline translation.
  std::ifstream in(full, std::ios::binary);
  if (!in) throw DataError(relativePath + ": file not found (" + full + ")");
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    return Value::parse(ss.str());
  } catch (const Value::exception& e) {
    throw DataError(relativePath + ": not valid JSON (" + e.what() + ")");
  }
}

SceneDescription SceneBuilder::Describe(const Value& doc, const std::string& file) {
  SceneDescription out;
  out.file = file;
  DescribeContext ctx;
  ctx.where = file;
  try {
    if (!doc.isObject() || !doc.contains("objects") || !doc["objects"].isArray())
      throw DataError(file + ": expected {\"objects\": [...]}");
    const ProjectSettings* running = RunningEngineSettings();
    if (!running) throw InvalidOperationError("no engine is running");
    const ProjectSettings& settings = *running;
    std::map<std::string, bool> ids;
    for (const Value& o : doc["objects"]) out.roots.push_back(DescribeObject(o, file, ctx, ids, settings, ""));
    // Set only now that all roots and ids are known, so CheckFields can accept a reference from
    // the first object to the last.
    ctx.roots = &out.roots;
    ctx.ids = &ids;
    for (const ObjectDescription& o : out.roots) CheckFields(o, file, ctx);
  } catch (const DataError&) {
    // A DataError already names its place; other exceptions get the last ctx.where put in front,
    // in the handler below.
    throw;
  } catch (const std::exception& e) {
    throw DataError(ctx.where + ": " + e.what());
  }
  return out;
}

// All or nothing: the caller gets every root of the description, or an exception after the objects
// made so far have been deleted.
std::vector<GameObject*> SceneBuilder::Create(const SceneDescription& description, SceneData* scene) {
  const std::string& file = description.file;
  FileContext ctx;
  ctx.where = file;
  std::vector<PendingFields> pending;
  try {
    for (const ObjectDescription& o : description.roots) CreateObject(o, file, ctx, scene, nullptr, pending);
    // Fields second, so that references can name any object of the file.
    for (auto& p : pending) {
      for (auto& [key, value] : p.description->fields) {
        ctx.where = file + ": " + p.description->where + " field " + key;
        if (key == "enabled") {
          // Starts as true, is overwritten by the codec and then set raw on the component, again
          // without a lookup among the type's fields.
          bool on = true;
          FieldCodec<bool>::Read(value, on, ctx);
          SetEnabledRaw(*p.component, on);
          continue;
        }
        const FieldInfo* f = p.description->type->FindField(key);
        // Describe has refused unknown fields already, but Create is public and takes any
        // description, and f is used right below.
        if (!f) throw DataError(file + ": " + p.description->where + ": unknown field '" + key + "'");
        f->read(*p.component, value, ctx);
      }
    }
  } catch (const DataError&) {
    // Every object hangs below one of these roots, since CreateObject links it right after making
    // it.
    for (GameObject* r : ctx.roots) DeleteTree(r);
    throw;
  } catch (const std::exception& e) {
    for (GameObject* r : ctx.roots) DeleteTree(r);
    throw DataError(ctx.where + ": " + e.what());
  }
  // Ownership passes to the caller. No SceneData::AddRoot is called here, so entering the roots in
  // the scene's list is left to the caller too.
  return ctx.roots;
}

std::vector<GameObject*> SceneBuilder::Build(const Value& doc, const std::string& file, SceneData* scene) {
  // The temporary description lives until Create returns, which keeps the pointers in its pending
  // list valid.
  return Create(Describe(doc, file), scene);
}

namespace {
// Copies the structure only, recording each object and component in map and each component pair in
// comps for Clone's second pass.
GameObject* CloneTree(const GameObject& src, SceneData* scene, CloneMap& map,
                      std::vector<std::pair<const Component*, Component*>>& comps) {
  GameObject* g = SceneBuilder::NewObject(src.name(), scene);
  map.map[&src] = g;
  // Object and transform are entered separately, as a field may refer to either.
  map.map[&src.transform()] = &g->transform();
  if (src.tag() != "Untagged") g->SetTag(src.tag());
  g->SetLayer(src.layer());
  SceneBuilder::SetActiveRaw(*g, src.activeSelf());
  SceneBuilder::CopyTransform(src.transform(), g->transform());
  for (auto& c : src.components()) {
    // The plain transform was copied above; a specialised one is copied like any component.
    const Component& comp = *c;
    // typeid on a reference gives the dynamic type, so a class derived from Transform does not
    // match and goes on to be copied with its fields.
    if (typeid(comp) == typeid(Transform)) continue;
    const TypeInfo* info = TypeRegistry::Get().FindFor(*c);
    if (!info || !info->make) {
      delete g;
      throw InvalidOperationError("cannot copy component " + c->TypeName() + " of '" + src.name() +
                                  "': type not registered");
    }
    Component& copy = g->AddComponentRaw(info->make());
    // The enabled flag is carried over by hand, as it is in file reading, since the field pass
    // copies just what the type's registration lists.
    SceneBuilder::SetEnabledRaw(copy, c->enabled());
    map.map[c.get()] = &copy;
    comps.emplace_back(c.get(), &copy);
  }
  for (Transform* k : src.transform().children()) {
    GameObject* kc = CloneTree(k->gameObject(), scene, map, comps);
    // Children are linked in the order of the source, so the copies get rising sibling numbers in
    // that same order.
    SceneBuilder::LinkChild(*kc, *g);
  }
  return g;
}
} // namespace

GameObject* SceneBuilder::Clone(const GameObject& original, SceneData* scene) {
  CloneMap map;
  std::vector<std::pair<const Component*, Component*>> comps;
  GameObject* root = CloneTree(original, scene, map, comps);
  // Runs after the whole tree exists, so the map handed to f.copy already holds every object and
  // component in it, including children that come after the component being copied.
  for (auto& [src, dst] : comps) {
    // Not checked for null, because CloneTree raises for an unregistered component before its pair
    // can reach comps.
    const TypeInfo* info = TypeRegistry::Get().FindFor(*src);
    for (auto& f : info->fields) f.copy(*src, *dst, map);
  }
  return root;
}

} // namespace eng
