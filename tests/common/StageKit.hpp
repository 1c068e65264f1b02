#pragma once
// Building blocks for tests of stage objects and whole stages: inline scene objects (a ground
// with a navigation mesh, walkers, breakable targets), a stage made of them, and a fixture that
// registers the stage types and the effect templates a target needs, finds walkers by name and
// walks them.
//
//   class MyTest : public testing_support::StageFixture {};
//   TEST_F(MyTest, WalkerReachesItsTarget) {
//     LoadStage("stage1", {Ground(), Walker("W", {0, 0, -6}), Target("Vase", {0, 0, 6})});
//     Mover("W")->StartMove();
//     EXPECT_GT(WalkTo("W", {0, 0, 6}, 900, [&] { return Pos("W").z > 5; }), 0);
//   }
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "tests/common/EngineFixture.hpp"

class MoveObject;

namespace testing_support {

// A square box of ground (tag "Ground"), `size` wide, its top at y = 0, marked as a navigation
// source.
std::string Ground(float size = 40);

// A walker (tag "Movable", layer "Walker"): rigid body with its rotation frozen, capsule
// collider (radius 0.5, height 2), navigation agent, animator and MoveObject.
std::string Walker(const std::string& name, eng::Vector3 position, float minMove = 0.02f, float speed = 3.5f);

struct TargetOptions {
  bool trigger = false;    // a wide trigger box (3 x 2 x 3) instead of a solid 1 x 2 x 1 box
  bool innerSolid = false; // and a solid box inside it
  int rubble = 3;
  int smoke = 2;
  std::string extraComponents; // more components, JSON objects joined by commas
};
// A breakable target on layer "Target" with a child "Look" (its OriginalObject) and the
// fixture's "Rubble", "Smoke" and "Bang" templates.
std::string Target(const std::string& name, eng::Vector3 position, const TargetOptions& o = {});

// A scene file's text holding the given objects.
std::string Stage(const std::vector<std::string>& objects);

class StageFixture : public EngineFixture {
protected:
  // Registers the engine's and the stage objects' types and adds the
  // effect templates. A test with types of its own registers them before calling this.
  void SetUp() override;

  // Loads the objects as the only scene (its navigation mesh is built on load).
  eng::Scene LoadStage(const std::string& name, const std::vector<std::string>& objects);

  eng::Ref<MoveObject> Mover(const std::string& name);
  eng::Vector3 Pos(const std::string& name);
  // Runs up to `maxFrames` frames, giving the walker `target` before each (as the game manager
  // does), until `done` holds. Returns the frames it took, or -1.
  int WalkTo(const std::string& name, eng::Vector3 target, int maxFrames, const std::function<bool()>& done);
};

// The stage numbers of the build list (assets/project.json, or the copy QUORVEL_ASSETS names),
// ascending; read without an engine, so that test suites can make one case per stage.
std::vector<int> StagesInBuildList();

} // namespace testing_support
