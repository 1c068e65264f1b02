// Stage elements that change what a wall must do: a vase that walks its track (and breaks on the
// wall it meets), and a gate that opens on a timer after the lift.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/EngineTypes.hpp"
#include "engine/core/SceneQueries.hpp"
#include "engine/core/Time.hpp"
#include "game/BreakableObject.hpp"
#include "game/GameManager.hpp"
#include "game/MoveObject.hpp"
#include "game/MovingVase.hpp"
#include "game/Register.hpp"
#include "game/TimedGate.hpp"
#include "game/wall/WallManager.hpp"
#include "tests/common/StageKit.hpp"

using namespace eng;
using testing_support::Ground;
using testing_support::Target;
using testing_support::TargetOptions;

namespace {

std::string Walker(const char* name, float x, float z) {
  char buf[600];
  std::snprintf(buf, sizeof buf, R"({"name": "%s", "tag": "Movable", "layer": "Walker", "position": [%g, 0, %g],
    "components": [{"type": "Rigidbody", "useGravity": false, "constraints": 116},
      {"type": "CapsuleCollider", "center": [0, 1.05, 0], "radius": 0.5, "height": 2},
      {"type": "NavMeshAgent", "speed": 8, "acceleration": 60, "radius": 0.5},
      {"type": "MoveObject", "Accel": 1}]})",
                name, x, z);
  return buf;
}

// As the stages have it: a kinematic body and a trigger a little larger than the solid box.
std::string Moving(const char* name, Vector3 at, Vector3 offset, float speed) {
  char extra[600];
  std::snprintf(extra, sizeof extra, R"({"type": "Rigidbody", "isKinematic": true, "useGravity": false},
    {"type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0], "size": [1.3, 1.8, 1.3]},
    {"type": "MovingVase", "Offset": [%g, %g, %g], "Speed": %g})",
                offset.x, offset.y, offset.z, speed);
  TargetOptions o;
  o.extraComponents = extra;
  return Target(name, at, o);
}

// An upright capsule on the wall's layer standing where a drawn wall would.
std::string WallPost(float x, float z) {
  char buf[300];
  std::snprintf(buf, sizeof buf, R"({"name": "Post", "layer": "WallCollider", "tag": "Wall", "position": [%g, 0, %g],
    "components": [{"type": "CapsuleCollider", "center": [0, 1.5, 0], "radius": 0.5, "height": 3}]})",
                x, z);
  return buf;
}

std::string Gate(float openAfter) {
  char buf[500];
  std::snprintf(buf, sizeof buf, R"({"name": "Gate", "layer": "Ground", "position": [0, 0, 0], "components": [
    {"type": "BoxCollider", "center": [0, 0.75, 0], "size": [30, 1.5, 1]}, {"type": "TimedGate", "OpenAfter": %g}],
    "children": [{"name": "Look"}]})",
                openAfter);
  return buf;
}

// A walker that waits far longer than a test runs: without one the stage is won at the lift.
std::string Held() {
  std::string w = Walker("Held", 15, -15);
  return w.insert(w.size() - 2, R"(, {"type": "StartDelay", "Delay": 1000})");
}

const char* kManagers = R"({"name": "Sprine", "components": [{"type": "Spline", "Nodes": [{"position": [0, 0, 0]},
      {"position": [1, 0, 0]}]}]},
    {"name": "GM", "id": "gm", "components": [{"type": "GameManager", "WallManager": {"ref": "gm"}},
      {"type": "WallManager", "Sprine": {"ref": "Sprine"}}]})";

class ElementsTest : public testing_support::StageFixture {
protected:
  void SetUp() override {
    game_module::RegisterGameTypes();
    StageFixture::SetUp();
  }
  void Open(std::vector<std::string> objects) {
    objects.insert(objects.begin(), Ground(40));
    objects.emplace_back(kManagers);
    LoadStage("stage1", objects);
    gm = FindObjectOfType<GameManager>();
    wm = FindObjectOfType<WallManager>();
    Step();
    gm->InitialStage();
  }
  void RunFor(float seconds) {
    const float until = Time::time() + seconds;
    RunUntil([&] { return Time::time() >= until; }, static_cast<int>(seconds * 60) + 10);
  }
  Ref<BreakableObject> Vase(const char* n) { return FindGameObject(n)->GetComponent<BreakableObject>(); }
  Ref<GameManager> gm;
  Ref<WallManager> wm;
};

} // namespace

TEST_F(ElementsTest, TheMovingVaseWalksItsTrackThereAndBackOnlyDuringPlay) {
  Open({Moving("Vase", {-3, 0, 10}, {6, 0, 0}, 2), Held()});
  RunFor(2);
  EXPECT_NEAR(Pos("Vase").x, -3, 1e-4f) << "it waits for the lift";
  wm->EndPath();
  struct Case {
    float at; // seconds of play
    float x;
  };
  // 2 units a second over a 6-unit track: at the far end after 3 s, back at the start after 6 s.
  const Case cases[] = {{1.5f, 0}, {3, 3}, {4.5f, 0}, {6, -3}, {7, -1}};
  float played = 0;
  for (const Case& c : cases) {
    RunFor(c.at - played);
    played = c.at;
    EXPECT_NEAR(Pos("Vase").x, c.x, 0.1f) << "after " << c.at << " s of play";
  }
  EXPECT_NEAR(Pos("Vase").z, 10, 1e-4f);
  EXPECT_FALSE(Vase("Vase")->IsBreak());
  EXPECT_EQ(log->errorLines(), std::vector<std::string>{});
}

TEST_F(ElementsTest, TheMovingVaseBreaksOnTheWallAcrossItsTrackButNotOnOneBeside) {
  Open({Moving("Crossed", {-3, 0, 10}, {6, 0, 0}, 3), WallPost(1.5f, 10), Moving("Passing", {-3, 0, -10}, {6, 0, 0}, 3),
        WallPost(1.5f, -12), Held()});
  wm->EndPath();
  RunFor(0.8f);
  EXPECT_FALSE(Vase("Crossed")->IsBreak()) << "not before it gets there";
  RunUntil([&] { return gm->StateType() == GameManager::State::Lose; }, 240);
  EXPECT_TRUE(Vase("Crossed")->IsBreak());
  EXPECT_FALSE(Vase("Passing")->IsBreak()) << "a wall 2 units off the track is no danger";
  const float stopped = Pos("Crossed").x;
  RunFor(1);
  EXPECT_NEAR(Pos("Crossed").x, stopped, 1e-4f) << "a broken vase stays where it broke";
}

TEST_F(ElementsTest, NothingBreaksTheMovingVaseBeforeItsPlayNorWhileTheNextStageLoads) {
  // A wall drawn through it, and a second copy of the stage on top of it (a restart loads the
  // new copy beside the old one): before the lift neither counts.
  Open({Moving("Vase", {-3, 0, 10}, {6, 0, 0}, 2), WallPost(-3, 10), Held()});
  AddScene("stage1b", testing_support::Stage({Moving("Copy", {-3, 0, 10}, {6, 0, 0}, 2)}));
  SceneManager::LoadScene("stage1b", LoadSceneMode::Additive);
  RunFor(1);
  EXPECT_FALSE(Vase("Vase")->IsBreak());
  EXPECT_FALSE(Vase("Copy")->IsBreak());
  wm->EndPath();
  Step(3);
  EXPECT_TRUE(Vase("Vase")->IsBreak()) << "at the lift the wall through it counts";
}

TEST_F(ElementsTest, AWalkerChasesTheMovingVase) {
  Open({Moving("Vase", {-4, 0, 8}, {8, 0, 0}, 3), Walker("W", 0, -6)});
  wm->EndPath();
  RunUntil([&] { return gm->StateType() == GameManager::State::Lose; }, 600);
  EXPECT_TRUE(Vase("Vase")->IsBreak()) << "the walker reaches it wherever it has gone";
}

TEST_F(ElementsTest, TheGateHoldsWalkersUntilItsTimeAfterTheLiftThenLetsThemThrough) {
  Open({Gate(2), Walker("W", 0, -3), Target("Vase", {0, 0, 8})});
  Ref<TimedGate> gate = FindGameObject("Gate")->GetComponent<TimedGate>();
  RunFor(3);
  EXPECT_FALSE(gate->opened()) << "its clock starts at the lift";
  wm->EndPath();
  RunFor(1.9f);
  EXPECT_FALSE(gate->opened());
  EXPECT_LT(Pos("W").z, -0.4f) << "the walker waits at the gate";
  EXPECT_FALSE(Mover("W")->IsStop);
  RunFor(0.2f);
  EXPECT_TRUE(gate->opened());
  ASSERT_EQ(gate->transform().children().size(), 1u);
  EXPECT_FALSE(gate->transform().children()[0]->gameObject().activeSelf()) << "its look hides";
  RunUntil([&] { return gm->StateType() == GameManager::State::Lose; }, 300);
  EXPECT_TRUE(Vase("Vase")->IsBreak()) << "through the open gate to the vase";
  EXPECT_EQ(log->errorLines(), std::vector<std::string>{});
}
