/*
 * Turns parsed JSON into trees of game objects and copies existing trees. Build() works in two
 * passes: BuildObject() creates objects and components recursively and queues each component's
 * JSON, then the queued fields are read once all names and ids exist. One FileContext per build
 * carries the roots, the ids and the current position for error messages. Clone() has the same
 * shape: CloneTree() records pairs of source and copy before the fields are copied.
 */
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Assets.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneData.hpp"

namespace eng {

GameObject* SceneBuilder::NewObject(std::string name, SceneData* scene) {
  return new GameObject(std::move(name), scene);
}

// Sets both directions of the link and nothing else: the child is not taken from an earlier parent
// or a root list, so it has to be a fresh object.
void SceneBuilder::LinkChild(GameObject& child, GameObject& parent) {
  child.transform().parent_ = &parent.transform();
  parent.transform().children_.push_back(&child.transform());
}

void SceneBuilder::CopyTransform(const Transform& from, Transform& to) {
  to.localPosition_ = from.localPosition_;
  to.localRotation_ = from.localRotation_;
  to.localScale_ = from.localScale_;
}

// The raw setters write the flag directly, so no other code runs while a tree is still incomplete.
void SceneBuilder::SetEnabledRaw(Component& c, bool on) { c.enabled_ = on; }
void SceneBuilder::SetActiveRaw(GameObject& g, bool on) { g.activeSelf_ = on; }

namespace {

const char* const kObjectKeys[] = {"name",     "id",       "tag",   "layer",      "active",
                                   "position", "rotation", "scale", "components", "children"};

class FileContext final : public LoadContext {
public:
  std::string file;
  std::vector<GameObject*> roots;
  std::map<std::string, GameObject*> ids;

  // Tries ref as an id first, then as a path whose first part names a root. For "Panel/Title/Icon"
  // the roots called Panel are searched for "Title/Icon"; if one lacks it, the next root of that
  // name is tried. Without a slash the first matching root is the answer, and null means nothing
  // matched.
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

// Work left for the second pass. The json pointer refers into the document given to Build(), which
// therefore has to stay alive and unchanged until the fields are read.
struct PendingFields {
  Component* component;
  const TypeInfo* type;
  const Json* json;
  std::string where;
};

// Gives "?" for an entry with no usable name, so an error can be located before the entry has been
// checked.
std::string ObjName(const Json& j) {
  return j.is_object() && j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : std::string("?");
}

void BuildObject(const Json& j, FileContext& ctx, SceneData* scene, GameObject* parent, const std::string& parentWhere,
                 std::vector<PendingFields>& pending) {
  // The position grows with depth: a child B of A in a.json reports "a.json: object 'A' / object
  // 'B'", and a step such as position appends its own key.
  std::string where = parentWhere + "object '" + ObjName(j) + "'";
  ctx.where = ctx.file + ": " + where;
  if (!j.is_object()) detail::FieldTypeError(ctx, "object", j);
  // Unknown keys are errors, so a misspelt key is reported instead of being ignored.
  for (auto& [k, _] : j.items()) {
    bool known = false;
    for (const char* key : kObjectKeys) known |= k == key;
    if (!known) throw DataError(ctx.where + ": unknown key '" + k + "'");
  }
  if (!j.contains("name") || !j["name"].is_string()) throw DataError(ctx.where + ": missing \"name\"");

  GameObject* g = SceneBuilder::NewObject(j["name"].get<std::string>(), scene);
  // Link before anything can throw, so that the caller's clean-up reaches the object.
  if (parent)
    SceneBuilder::LinkChild(*g, *parent);
  else
    ctx.roots.push_back(g);

  const ProjectSettings& settings = Engine::Get().settings();
  if (j.contains("id")) {
    if (!j["id"].is_string()) detail::FieldTypeError(ctx, "string id", j["id"]);
    std::string id = j["id"].get<std::string>();
    // emplace() leaves an existing entry alone and reports false, which is how a second use of an
    // id within the file is caught.
    if (!ctx.ids.emplace(id, g).second) throw DataError(ctx.where + ": id '" + id + "' is used twice");
  }
  if (j.contains("tag")) {
    ctx.where = ctx.file + ": " + where + " tag";
    if (!j["tag"].is_string()) detail::FieldTypeError(ctx, "tag name", j["tag"]);
    std::string tag = j["tag"].get<std::string>();
    if (!settings.KnowsTag(tag)) throw DataError(ctx.where + ": unknown tag '" + tag + "'");
    g->SetTag(tag);
  }
  if (j.contains("layer")) {
    ctx.where = ctx.file + ": " + where + " layer";
    const Json& l = j["layer"];
    // Starts out of range so that a value of another type, such as 2.5, fails the check below just
    // like an unknown name (-1) or the number 40.
    int layer = -1;
    if (l.is_number_integer())
      layer = l.get<int>();
    else if (l.is_string())
      layer = settings.LayerByName(l.get<std::string>());
    if (layer < 0 || layer > 31) throw DataError(ctx.where + ": unknown layer " + l.dump());
    g->SetLayer(layer);
  }
  if (j.contains("active")) {
    ctx.where = ctx.file + ": " + where + " active";
    bool a = true;
    FieldCodec<bool>::Read(j["active"], a, ctx);
    SceneBuilder::SetActiveRaw(*g, a);
  }
  Transform& t = g->transform();
  if (j.contains("position")) {
    ctx.where = ctx.file + ": " + where + " position";
    t.SetLocalPosition(detail::ReadVec3(j["position"], ctx));
  }
  if (j.contains("rotation")) {
    ctx.where = ctx.file + ": " + where + " rotation";
    t.SetLocalRotation(detail::ReadRotation(j["rotation"], ctx));
  }
  if (j.contains("scale")) {
    ctx.where = ctx.file + ": " + where + " scale";
    t.SetLocalScale(detail::ReadVec3(j["scale"], ctx));
  }
  if (j.contains("components")) {
    const Json& comps = j["components"];
    ctx.where = ctx.file + ": " + where + " components";
    if (!comps.is_array()) detail::FieldTypeError(ctx, "list of components", comps);
    for (const Json& cj : comps) {
      ctx.where = ctx.file + ": " + where;
      if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
        throw DataError(ctx.where + ": a component needs a \"type\"");
      std::string tname = cj["type"].get<std::string>();
      const TypeInfo* info = TypeRegistry::Get().Find(tname);
      if (!info) throw DataError(ctx.where + ": unknown component type '" + tname + "'");
      if (!info->make) throw DataError(ctx.where + ": component type '" + tname + "' cannot be created from a file");
      // The component exists from here on, but its fields keep their initial values until the
      // second pass, since they may refer to objects not yet created.
      Component& c = g->AddComponentRaw(info->make());
      pending.push_back({&c, info, &cj, where + " component " + tname});
    }
  }
  if (j.contains("children")) {
    const Json& kids = j["children"];
    ctx.where = ctx.file + ": " + where + " children";
    if (!kids.is_array()) detail::FieldTypeError(ctx, "list of objects", kids);
    // The pending list is shared by the whole recursion, so an object's own components are queued,
    // and later read, before those of its children.
    for (const Json& k : kids) BuildObject(k, ctx, scene, g, where + " / ", pending);
  }
}

void DeleteTree(GameObject* g) { delete g; }

} // namespace

Json SceneBuilder::ReadFile(const std::string& relativePath) {
  std::string full = Assets::PathOf(relativePath);
  std::ifstream in(full, std::ios::binary);
  if (!in) throw DataError(relativePath + ": file not found (" + full + ")");
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    return Json::parse(ss.str());
  } catch (const Json::exception& e) {
    throw DataError(relativePath + ": not valid JSON (" + e.what() + ")");
  }
}

std::vector<GameObject*> SceneBuilder::Build(const Json& doc, const std::string& file, SceneData* scene) {
  FileContext ctx;
  ctx.file = file;
  ctx.where = file;
  std::vector<PendingFields> pending;
  try {
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
      throw DataError(file + ": expected {\"objects\": [...]}");
    for (const Json& o : doc["objects"]) BuildObject(o, ctx, scene, nullptr, "", pending);
    // Fields second, so that references can name any object of the file.
    for (auto& p : pending) {
      for (auto& [key, value] : p.json->items()) {
        if (key == "type") continue;
        // Set before each read because the catch below, for exceptions other than DataError, takes
        // the position from ctx.where.
        ctx.where = file + ": " + p.where + " field " + key;
        if (key == "enabled") {
          bool on = true;
          FieldCodec<bool>::Read(value, on, ctx);
          SetEnabledRaw(*p.component, on);
          continue;
        }
        const FieldInfo* f = p.type->FindField(key);
        if (!f) throw DataError(file + ": " + p.where + ": unknown field '" + key + "'");
        f->read(*p.component, value, ctx);
      }
    }
  } catch (const DataError&) {
    // A DataError passes on unchanged, while other exceptions get ctx.where put in front. Either
    // way every root is deleted first, so a failed build hands no partial tree to the caller.
    for (GameObject* r : ctx.roots) DeleteTree(r);
    throw;
  } catch (const std::exception& e) {
    for (GameObject* r : ctx.roots) DeleteTree(r);
    throw DataError(ctx.where + ": " + e.what());
  }
  return ctx.roots;
}

namespace {
GameObject* CloneTree(const GameObject& src, SceneData* scene, CloneMap& map,
                      std::vector<std::pair<const Component*, Component*>>& comps) {
  GameObject* g = SceneBuilder::NewObject(src.name(), scene);
  // The object, its transform and, below, each copied component are recorded here, so that the
  // field copy in Clone() can look up the counterpart of a reference within the tree.
  map.map[&src] = g;
  map.map[&src.transform()] = &g->transform();
  if (src.tag() != "Untagged") g->SetTag(src.tag());
  g->SetLayer(src.layer());
  SceneBuilder::SetActiveRaw(*g, src.activeSelf());
  SceneBuilder::CopyTransform(src.transform(), g->transform());
  for (auto& c : src.components()) {
    // The plain transform was copied above; a specialised one is copied like any component.
    const Component& comp = *c;
    if (typeid(comp) == typeid(Transform)) continue;
    const TypeInfo* info = TypeRegistry::Get().FindFor(*c);
    if (!info || !info->make) {
      delete g;
      throw InvalidOperationError("cannot copy component " + c->TypeName() + " of '" + src.name() +
                                  "': type not registered");
    }
    Component& copy = g->AddComponentRaw(info->make());
    SceneBuilder::SetEnabledRaw(copy, c->enabled());
    map.map[c.get()] = &copy;
    comps.emplace_back(c.get(), &copy);
  }
  for (Transform* k : src.transform().children()) {
    GameObject* kc = CloneTree(k->gameObject(), scene, map, comps);
    SceneBuilder::LinkChild(*kc, *g);
  }
  return g;
}
} // namespace

GameObject* SceneBuilder::Clone(const GameObject& original, SceneData* scene) {
  CloneMap map;
  std::vector<std::pair<const Component*, Component*>> comps;
  GameObject* root = CloneTree(original, scene, map, comps);
  // Runs after the whole tree is mapped, as a field of the first object may refer to the last.
  // info needs no null check: CloneTree() has already thrown for a type that is not registered.
  for (auto& [src, dst] : comps) {
    const TypeInfo* info = TypeRegistry::Get().FindFor(*src);
    for (auto& f : info->fields) f.copy(*src, *dst, map);
  }
  return root;
}

} // namespace eng
