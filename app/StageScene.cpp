/*
 * Turns a Layout into scene JSON and reads one back. StageScene copies the shared pieces from
 * stage1.json and adds one object per water, block, gate, walker and vase through the builders
 * above it. LayoutOfScene recognises those objects by their tags and components, not their names,
 * so a change to what a builder writes must be matched there. Floats taken from the layout pass
 * through JsonNumber to stay short in the file, and SceneText and OneLineText produce the final
 * text.
 */
#include "app/StageScene.hpp"

#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "engine/core/Assets.hpp"

using namespace eng;

namespace app {
namespace {

using ojson = nlohmann::ordered_json;

constexpr float kVaseSize = 1.2f; // a vase's footprint, x and z

// The first hand-made stage's objects: the pieces every stage has (ground, edges, fireworks).
const nlohmann::json& HandMadeFirst() {
  // Parsed on the first call and kept for the life of the process. If reading or parsing throws,
  // the static stays uninitialised and the next call tries again.
  static const nlohmann::json doc = [] {
    const std::string path = Assets::PathOf("scenes/stage1.json");
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot read the stage the pieces of every stage come from");
    return nlohmann::json::parse(in);
  }();
  return doc;
}

// Going through text converts the plain json object into an ordered one. Its keys come out sorted,
// since plain json does not keep the order of the file.
ojson Piece(const std::string& name) {
  for (auto& o : HandMadeFirst().at("objects"))
    if (o.value("name", "") == name) return ojson::parse(o.dump());
  throw std::runtime_error(Assets::PathOf("scenes/stage1.json") + ": no object \"" + name + "\" to copy");
}

ojson Vec3(float x, float y, float z) { return ojson::array({JsonNumber(x), JsonNumber(y), JsonNumber(z)}); }
ojson Vec2(Vector2 v) { return ojson::array({JsonNumber(v.x), JsonNumber(v.y)}); }

// Builds the visible child of an object; it has no collider, so the shape that collides is set on
// the parent. A tiling of 0 leaves AutoTiling out.
ojson Look(const std::string& mesh, const std::string& material, ojson position, ojson scale, int tiling = 0) {
  ojson c = ojson::array({{{"type", "MeshFilter"}, {"Mesh", {{"asset", "builtin:" + mesh}}}},
                          {{"type", "MeshRenderer"}, {"Material", {{"asset", "materials/" + material}}}}});
  if (tiling > 0) c.push_back({{"type", "AutoTiling"}, {"repeatAxis", "XZ_RepeatedX"}, {"repeatCount", tiling}});
  return {{"name", "Look"}, {"position", std::move(position)}, {"scale", std::move(scale)}, {"components", c}};
}

// Centres are at half the height, so the box stands on y = 0. The obstacle is 1 taller about the
// same centre and reaches from -0.5 to 2. The texture repeats about once per unit of width, at
// least once: 2.6 gives 3, and 0.3 rounds to 0 and is raised to 1.
ojson BlockObject(size_t i, const Layout::Box& b) {
  const float h = 1.5f;
  return {{"name", "Block" + std::to_string(i)},
          {"layer", "Ground"},
          {"position", Vec3(b.at.x, 0, b.at.y)},
          {"components",
           {{{"type", "BoxCollider"}, {"center", Vec3(0, h / 2, 0)}, {"size", Vec3(b.size.x, h, b.size.y)}},
            {{"type", "NavMeshSource"}},
            {{"type", "NavMeshObstacle"}, {"center", Vec3(0, h / 2, 0)}, {"size", Vec3(b.size.x, h + 1, b.size.y)}}}},
          {"children", {Look("cube", "block.mat.json", Vec3(0, h / 2, 0), Vec3(b.size.x, h, b.size.y),
                             std::max(1, static_cast<int>(std::lround(b.size.x))))}}};
}

// A slab 0.04 thick centred at 0.02, so its underside lies at ground level. It gets no collider.
ojson WaterObject(size_t i, const Layout::Box& w) {
  return {{"name", "Water" + std::to_string(i)},
          {"position", Vec3(w.at.x, 0, w.at.y)},
          {"components", {{{"type", "Water"}, {"Size", Vec2(w.size)}}}},
          {"children", {Look("cube", "water.mat.json", Vec3(0, 0.02f, 0), Vec3(w.size.x, 0.04f, w.size.y))}}};
}

// Shaped like a block but without the two NavMesh components; g.open becomes the gate's OpenAfter.
ojson GateObject(size_t i, const Layout::Box& g) {
  const float h = 1.5f;
  return {{"name", "Gate" + std::to_string(i)},
          {"layer", "Ground"},
          {"position", Vec3(g.at.x, 0, g.at.y)},
          {"components",
           {{{"type", "BoxCollider"}, {"center", Vec3(0, h / 2, 0)}, {"size", Vec3(g.size.x, h, g.size.y)}},
            {{"type", "TimedGate"}, {"OpenAfter", JsonNumber(g.open)}}}},
          {"children", {Look("cube", "gate.mat.json", Vec3(0, h / 2, 0), Vec3(g.size.x, h, g.size.y),
                             std::max(1, static_cast<int>(std::lround(g.size.x))))}}};
}

// The capsule is 2 high and centred at 1.05, which leaves 0.05 between it and the ground. The
// small cube at z = 0.45 shows which way the walker faces.
ojson WalkerObject(size_t i, const Layout::Walker& w) {
  // Carried by its body only (no gravity, no height change); 116 = rotation and y frozen.
  ojson c = {{{"type", "Rigidbody"}, {"mass", 1}, {"useGravity", false}, {"constraints", 116}},
             {{"type", "CapsuleCollider"}, {"center", Vec3(0, 1.05f, 0)}, {"radius", 0.5}, {"height", 2}},
             {{"type", "NavMeshAgent"}, {"speed", JsonNumber(w.speed)}, {"acceleration", 60}, {"angularSpeed", 720},
              {"radius", 0.5}, {"height", 2}},
             {{"type", "MoveObject"}, {"Accel", 1}, {"MinMove", 0.1}},
             {{"type", "Animator"}, {"BoolParameters", {"Walk"}}}};
  // The presence of this component is the only record of w.around that LayoutOfScene reads; the
  // material is just for show.
  if (w.around) c.push_back({{"type", "WallAvoider"}});
  return {{"name", "Walker" + std::to_string(i)},
          {"tag", "Movable"},
          {"layer", "Walker"},
          {"position", Vec3(w.at.x, 0, w.at.y)},
          {"components", c},
          {"children",
           {Look("capsule", w.around ? "walker_around.mat.json" : "walker.mat.json", Vec3(0, 1.05f, 0), Vec3(1, 1, 1)),
            Look("cube", "block.mat.json", Vec3(0, 1.5f, 0.45f), Vec3(0.3f, 0.2f, 0.3f))}}};
}

// The strip is centred halfway along the move and lengthened by one vase size, so it reaches under
// the whole vase at both ends: a move of 3 gives 4.2, from -0.6 to 3.6.
ojson TrackObject(size_t i, const Layout::Vase& v) {
  const float length = glm::length(v.move);
  // The arguments are x then z, because the strip's long side is z and the angle is measured from
  // there: a move of (3, 0) gives 90 degrees.
  const double angle = std::round(std::atan2(v.move.x, v.move.y) * 180 / 3.14159265358979 * 1000) / 1000;
  ojson look = Look("cube", "track.mat.json", Vec3(0, 0.01f, 0), Vec3(0.5f, 0.02f, length + kVaseSize));
  return {{"name", "Track" + std::to_string(i)},
          {"position", Vec3(v.at.x + v.move.x / 2, 0, v.at.y + v.move.y / 2)},
          {"rotation", ojson::array({0, angle, 0})},
          {"children", {look}}};
}

ojson VaseObject(size_t i, const Layout::Vase& v) {
  const std::string name = "Vase" + std::to_string(i);
  ojson c = ojson::array();
  // A vase with no move gets no body, trigger or MovingVase, and is read back as standing still.
  if (glm::length(v.move) > 0) {
    // A kinematic body and a trigger a little larger than the vase: the wall it meets breaks it.
    c.push_back({{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}});
    // 1.4 wide against the vase's 1.2, so it sticks out 0.1 on each side; it spans y from 0.1 to
    // 1.5, clear of the ground.
    c.push_back({{"type", "BoxCollider"}, {"isTrigger", true}, {"center", Vec3(0, 0.8f, 0)},
                 {"size", Vec3(kVaseSize + 0.2f, 1.4f, kVaseSize + 0.2f)}});
    c.push_back({{"type", "MovingVase"}, {"Offset", Vec3(v.move.x, 0, v.move.y)}, {"Speed", JsonNumber(v.speed)}});
  }
  c.push_back({{"type", "BoxCollider"}, {"center", Vec3(0, 0.75f, 0)}, {"size", Vec3(kVaseSize, 1.5f, kVaseSize)}});
  // OriginalObject refers to the child by path, so it must keep matching the name given in Look
  // and this vase's own name.
  c.push_back({{"type", "BreakableObject"},
               {"OriginalObject", {{"ref", name + "/Look"}}},
               {"RubbleCenter", ojson::array({0, 0})},
               {"RubbleArea", ojson::array({0.6, 0.6})},
               {"RubbleCount", 6},
               {"RubbleTemplate", {{"template", "Rubble"}}},
               {"SmokeTemplate", {{"template", "Smoke"}}},
               {"SmokeCount", 1},
               {"BangTemplate", {{"template", "Bang"}}}});
  return {{"name", name},
          {"tag", "Target"},
          {"layer", "Target"},
          {"position", Vec3(v.at.x, 0, v.at.y)},
          {"components", c},
          {"children", {Look("cylinder", "target.mat.json", Vec3(0, 0.75f, 0), Vec3(kVaseSize, 0.75f, kVaseSize))}}};
}

} // namespace

ojson StageScene(const Layout& l) {
  ojson objects = ojson::array({Piece("Ground"), Piece("BoardEdges")});
  // Numbers start again at 1 for each kind, giving Water1 and Block1 in the same scene.
  size_t i = 0;
  for (auto& w : l.water) objects.push_back(WaterObject(++i, w));
  i = 0;
  for (auto& b : l.blocks) objects.push_back(BlockObject(++i, b));
  i = 0;
  for (auto& g : l.gates) objects.push_back(GateObject(++i, g));
  i = 0;
  for (auto& w : l.walkers) objects.push_back(WalkerObject(++i, w));
  // Tracks take the number of their vase, so they may skip some: if only the third vase moves, the
  // only track is Track3.
  for (size_t k = 0; k < l.vases.size(); ++k)
    if (glm::length(l.vases[k].move) > 0) objects.push_back(TrackObject(k + 1, l.vases[k]));
  for (size_t k = 0; k < l.vases.size(); ++k) objects.push_back(VaseObject(k + 1, l.vases[k]));
  objects.push_back(Piece("StageSceneManager"));
  if (l.clock > 0)
    objects.push_back({{"name", "SurvivalClock"}, {"components", {{{"type", "SurvivalClock"}, {"Seconds", JsonNumber(l.clock)}}}}});
  if (l.budget > 0)
    objects.push_back({{"name", "WallBudget"}, {"components", {{{"type", "WallBudget"}, {"MaxLength", JsonNumber(l.budget)}}}}});
  return {{"objects", objects}};
}

// The tag is tested before the components, and the first match decides. Objects that match no
// branch, such as the tracks, are passed over, since StageScene makes them again from the vases.
Layout LayoutOfScene(const nlohmann::json& scene) {
  if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array())
    throw std::runtime_error("not a scene: no \"objects\" list");
  Layout l;
  // A scene without a SurvivalClock must read back as 0, whatever clock a new Layout starts with.
  l.clock = 0;
  auto component = [](const nlohmann::json& o, const std::string& type) -> const nlohmann::json* {
    if (o.contains("components"))
      for (auto& c : o["components"])
        if (c.value("type", "") == type) return &c;
    return nullptr;
  };
  // An object without a position counts as being at the origin. Height is dropped, as a layout is
  // flat: its y is the scene's z.
  auto xz = [](const nlohmann::json& o) {
    const nlohmann::json& p = o.value("position", nlohmann::json::array({0, 0, 0}));
    return Vector2(p.at(0).get<float>(), p.at(2).get<float>());
  };
  // Accepts both forms the builders write: Water's Size has two entries, x and z, while a
  // collider's has three, so [3, 1.5, 2] gives (3, 2).
  auto size2 = [&](const nlohmann::json& o, const char* type, const char* field) {
    const nlohmann::json* c = component(o, type);
    if (!c || !c->contains(field)) throw std::runtime_error(o.value("name", "?") + ": no " + type + " " + field);
    const nlohmann::json& s = (*c)[field];
    return s.size() == 2 ? Vector2(s[0].get<float>(), s[1].get<float>()) : Vector2(s[0].get<float>(), s[2].get<float>());
  };
  for (auto& o : scene["objects"]) {
    const std::string name = o.value("name", "");
    if (o.value("tag", "") == "Movable") {
      const nlohmann::json* agent = component(o, "NavMeshAgent");
      l.walkers.push_back({xz(o), agent ? agent->value("speed", 0.0f) : 0.0f, component(o, "WallAvoider") != nullptr});
    } else if (o.value("tag", "") == "Target") {
      Layout::Vase v{xz(o), Vector2(0), 0};
      // Without this component the vase keeps a zero move and speed.
      if (const nlohmann::json* m = component(o, "MovingVase")) {
        const nlohmann::json& off = m->at("Offset");
        v.move = Vector2(off.at(0).get<float>(), off.at(2).get<float>());
        v.speed = m->value("Speed", 0.0f);
      }
      l.vases.push_back(v);
    } else if (component(o, "Water")) {
      l.water.push_back({xz(o), size2(o, "Water", "Size"), 0});
    } else if (const nlohmann::json* g = component(o, "TimedGate")) {
      l.gates.push_back({xz(o), size2(o, "BoxCollider", "size"), g->value("OpenAfter", 0.0f)});
    } else if (component(o, "NavMeshObstacle")) {
      l.blocks.push_back({xz(o), size2(o, "BoxCollider", "size"), 0});
    } else if (const nlohmann::json* c = component(o, "SurvivalClock")) {
      l.clock = c->value("Seconds", 0.0f);
    } else if (const nlohmann::json* b = component(o, "WallBudget")) {
      l.budget = b->value("MaxLength", 0.0f);
    }
  }
  return l;
}

// Casting 0.1f straight to double would print as 0.10000000149011612. Writing the shortest decimal
// that identifies the float and reading that as a double gives 0.1.
double JsonNumber(float v) {
  char buf[32];
#if defined(__EMSCRIPTEN__)
  // The web build's C++ library has no to_chars for floats: the fewest digits that read back as
  // the same float, correctly rounded, are the same digits.
  for (int digits = 1; digits <= 9; ++digits) {
    // Nine significant digits are enough to tell any two finite floats apart, so the loop needs no
    // more.
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
#else
  // to_chars writes no terminator; the last byte of the buffer is held back for the zero that
  // strtod needs.
  const auto r = std::to_chars(buf, buf + sizeof buf - 1, v);
  *r.ptr = 0;
#endif
  return std::strtod(buf, nullptr);
}

std::string SceneText(const ojson& scene) { return scene.dump(1) + "\n"; }

std::string OneLineText(const ojson& doc) {
  // As Python's json.dumps writes it: ", " between items, ": " after keys.
  std::function<std::string(const ojson&)> put = [&](const ojson& v) -> std::string {
    std::string s;
    if (v.is_object()) {
      for (auto it = v.begin(); it != v.end(); ++it)
        s += (s.empty() ? "" : ", ") + ojson(it.key()).dump() + ": " + put(it.value());
      return "{" + s + "}";
    }
    if (v.is_array()) {
      for (auto& e : v) s += (s.empty() ? "" : ", ") + put(e);
      return "[" + s + "]";
    }
    return v.dump();
  };
  return put(doc) + "\n";
}

} // namespace app
