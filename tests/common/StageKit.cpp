/*
 * Writes scene objects as JSON text and runs them in a test engine. Ground, Walker and Target each
 * return one object, Stage joins them into a scene, and LoadStage hands that text to the engine.
 * The fixture's SetUp has to come first, because the text refers to component types and effect
 * templates that it registers. Once a stage is loaded, Mover, Pos and WalkTo find its objects by
 * name.
 */
#include "tests/common/StageKit.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/EngineTypes.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/CoreTypes.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Registry.hpp"
#include "engine/core/SceneData.hpp"
#include "engine/navigation/Navigation.hpp"
#include "engine/physics/Physics.hpp"
#include "game/MoveObject.hpp"
#include "game/StageObjects.hpp"

using namespace eng;

namespace testing_support {

// The box is 1 high and centred at y = -0.5, which puts its top at 0.
std::string Ground(float size) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                R"({"name": "Ground", "tag": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "components": [
    {"type": "BoxCollider", "size": [%g, 1, %g]}, {"type": "NavMeshSource"}]})",
                size, size);
  return buf;
}

// The name goes into the JSON unescaped and the buffer holds 639 characters, so names must be
// short and free of quotes and backslashes.
std::string Walker(const std::string& name, Vector3 p, float minMove, float speed) {
  char buf[640];
  std::snprintf(buf, sizeof buf, R"({"name": "%s", "tag": "Movable", "layer": "Walker", "position": [%g, %g, %g],
    "components": [{"type": "Rigidbody", "constraints": "FreezeRotation"},
      {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.5, "height": 2},
      {"type": "NavMeshAgent", "speed": %g, "acceleration": 8, "radius": 0.5},
      {"type": "Animator"}, {"type": "MoveObject", "MinMove": %g}]})",
                name.c_str(), p.x, p.y, p.z, speed, minMove);
  return buf;
}

std::string Target(const std::string& name, Vector3 p, const TargetOptions& o) {
  std::string colliders = o.trigger
                              ? R"({"type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0], "size": [3, 2, 3]})"
                              : R"({"type": "BoxCollider", "center": [0, 1, 0], "size": [1, 2, 1]})";
  if (o.innerSolid) colliders += R"(, {"type": "BoxCollider", "center": [0, 1, 0], "size": [1, 2, 1]})";
  // extraComponents supplies no leading comma; it is added here, and an empty string must add none
  // or the JSON would break.
  if (!o.extraComponents.empty()) colliders += ", " + o.extraComponents;
  char head[256];
  std::snprintf(head, sizeof head, R"({"name": "%s", "layer": "Target", "position": [%g, %g, %g], "components": [)",
                name.c_str(), p.x, p.y, p.z);
  // OriginalObject is a path built from the name: a target called Vase refers to Vase/Look, the
  // child made at the end. Names should therefore be unique within a stage.
  return head + colliders + R"(, {"type": "BreakableObject", "OriginalObject": {"ref": ")" + name +
         R"(/Look"}, "RubbleArea": [1, 0.5], "RubbleCount": )" + std::to_string(o.rubble) + R"(, "SmokeCount": )" +
         std::to_string(o.smoke) +
         R"(, "RubbleTemplate": {"template": "Rubble"}, "SmokeTemplate": {"template": "Smoke"},
      "BangTemplate": {"template": "Bang"}}], "children": [{"name": "Look"}]})";
}

std::string Stage(const std::vector<std::string>& objects) {
  std::string s = R"({"objects": [)";
  for (size_t i = 0; i < objects.size(); ++i) s += (i ? "," : "") + objects[i];
  return s + "]}";
}

void StageFixture::SetUp() {
  // Types are registered before the base SetUp, and the templates are added after it.
  RegisterEngineTypes();
  RegisterStageObjectTypes();
  EngineFixture::SetUp();
  AddTemplate("Rubble", R"({"objects": [{"name": "Rubble", "layer": "Debris", "components": [
      {"type": "Rigidbody"}, {"type": "BoxCollider", "size": [0.2, 0.2, 0.2]}]}]})");
  AddTemplate("Smoke", R"({"objects": [{"name": "Smoke", "components": [{"type": "ParticleSystem", "looping": false,
      "duration": 0.5, "rateOverTime": 0, "bursts": [{"time": 0, "count": 8}], "startLifetime": 1}]}]})");
  AddTemplate("Bang", R"({"objects": [{"name": "Bang"}]})");
}

Scene StageFixture::LoadStage(const std::string& name, const std::vector<std::string>& objects) {
  return LoadScene(name, Stage(objects));
}

Ref<MoveObject> StageFixture::Mover(const std::string& name) {
  GameObject* o = FindGameObject(name);
  EXPECT_NE(o, nullptr) << "no object " << name;
  // A missing object fails the test but does not stop it; the caller gets an empty Ref.
  return o ? o->GetComponent<MoveObject>() : Ref<MoveObject>();
}

Vector3 StageFixture::Pos(const std::string& name) { return FindGameObject(name)->transform().position(); }

int StageFixture::WalkTo(const std::string& name, Vector3 target, int maxFrames, const std::function<bool()>& done) {
  Ref<MoveObject> m = Mover(name);
  // The target is set before the frame and done is asked after it, so the smallest result is 1,
  // even if the condition held from the start. The walker must exist, as m is used unchecked.
  for (int i = 0; i < maxFrames; ++i) {
    m->SetTargetPosition(target);
    Step();
    if (done()) return i + 1;
  }
  return -1;
}

std::vector<int> StagesInBuildList() {
  std::vector<int> out;
  for (auto& name : ProjectSettings::Load(Assets::PathOf("project.json")).buildScenes) {
    // Takes names made of "stage" and digits: stage12 gives 12, while a bare "stage" or "stage2b"
    // is passed over. This also keeps stoi from meeting text without a number.
    if (name.rfind("stage", 0) != 0 || name.size() == 5) continue;
    if (!std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    out.push_back(std::stoi(name.substr(5)));
  }
  std::sort(out.begin(), out.end());
  return out;
}

} // namespace testing_support
