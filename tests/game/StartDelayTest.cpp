// A walker with a StartDelay stands still for its delay after play starts, then walks like the
// others; while it is held the stage cannot be won; a stale end-of-drawing flag starts nothing.
#include "game/StartDelay.hpp"

#include <gtest/gtest.h>

#include "engine/EngineTypes.hpp"
#include "engine/core/Registry.hpp"
#include "engine/core/SceneQueries.hpp"
#include "engine/core/Time.hpp"
#include "engine/navigation/Navigation.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/spline/Spline.hpp"
#include "game/BreakableObject.hpp"
#include "game/GameManager.hpp"
#include "game/Register.hpp"
#include "game/wall/WallManager.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

std::string Walker(const char* name, float x, float delay) {
  char buf[700];
  std::snprintf(buf, sizeof buf, R"({"name": "%s", "tag": "Movable", "layer": "Walker", "position": [%g, 0, -6],
    "components": [{"type": "Rigidbody", "useGravity": false, "constraints": 116},
      {"type": "CapsuleCollider", "center": [0, 1.05, 0], "radius": 0.5, "height": 2},
      {"type": "NavMeshAgent", "speed": 4, "acceleration": 60, "radius": 0.5},
      {"type": "MoveObject", "Accel": 1}%s]})",
                name, x,
                delay > 0 ? (R"(, {"type": "StartDelay", "Delay": )" + std::to_string(delay) + "}").c_str() : "");
  return buf;
}

class StartDelayTest : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    RegisterEngineTypes();
    game_module::RegisterGameTypes();
    EngineFixture::SetUp();
  }
  // A ground, the walkers, a far target, and the game and wall managers.
  void Open(const std::vector<std::string>& walkers) {
    std::string s = R"({"objects": [
      {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "components": [
        {"type": "BoxCollider", "size": [40, 1, 40]}, {"type": "NavMeshSource"}]},
      {"name": "Vase", "layer": "Target", "position": [0, 0, 15], "components": [
        {"type": "BreakableObject", "OriginalObject": {"ref": "Vase/Look"}}], "children": [{"name": "Look"}]},
      {"name": "Sprine", "components": [{"type": "Spline", "Nodes": [{"position": [0, 0, 0]}, {"position": [1, 0, 0]}]}]},
      {"name": "GM", "id": "gm", "components": [{"type": "GameManager", "WallManager": {"ref": "gm"}},
        {"type": "WallManager", "Sprine": {"ref": "Sprine"}}]})";
    for (auto& w : walkers) s += ", " + w;
    LoadScene("stage1", s + "]}");
    gm = FindObjectOfType<GameManager>();
    wm = FindObjectOfType<WallManager>();
    Step();
    gm->InitialStage();
  }
  Ref<MoveObject> Mover(const char* n) { return FindGameObject(n)->GetComponent<MoveObject>(); }
  float Z(const char* n) { return FindGameObject(n)->transform().position().z; }
  Ref<GameManager> gm;
  Ref<WallManager> wm;
};

} // namespace

TEST_F(StartDelayTest, TheLateWalkerStandsForItsDelayThenWalks) {
  Open({Walker("Early", -2, 0), Walker("Late", 2, 2)});
  wm->EndPath(); // play starts
  EXPECT_TRUE(Mover("Early")->IsMove());
  EXPECT_FALSE(Mover("Late")->IsMove());
  EXPECT_TRUE(FindGameObject("Late")->GetComponent<StartDelay>()->holding());
  const float start = Time::time(), lateZ = Z("Late");
  RunUntil([&] { return Time::time() >= start + 1.9f; }, 600);
  EXPECT_GT(Z("Early"), -6 + 4) << "the early walker walks at once";
  EXPECT_NEAR(Z("Late"), lateZ, 0.01f) << "the late walker stands while it is held";
  EXPECT_FALSE(Mover("Late")->IsStop) << "held is not at rest";
  EXPECT_EQ(gm->StateType(), GameManager::State::Play);
  RunUntil([&] { return Time::time() >= start + 2.5f; }, 600);
  EXPECT_TRUE(Mover("Late")->IsMove());
  EXPECT_GT(Z("Late"), lateZ + 0.5f);
  EXPECT_EQ(log->errorLines(), std::vector<std::string>{});
}

TEST_F(StartDelayTest, AStageWithOnlyAHeldWalkerIsNotWonWhileItWaits) {
  Open({Walker("Late", 0, 1.5f)});
  // Without a target to walk to it would rest three seconds after it starts, not before.
  Object::Destroy(FindGameObject("Vase")->GetComponent<BreakableObject>()->gameObjectRef());
  Step();
  gm->InitialStage();
  wm->EndPath();
  const float start = Time::time();
  RunUntil([&] { return gm->StateType() == GameManager::State::Win; }, 60 * 10);
  EXPECT_EQ(gm->StateType(), GameManager::State::Win);
  EXPECT_GT(Time::time() - start, 1.5f + 3.0f);
}

TEST_F(StartDelayTest, AFlagStillUpFromThePreviousStageStartsNothing) {
  Open({Walker("Late", 0, 1)});
  wm->EndPath();
  // A fresh copy of the stage arrives while the flag is still up, before the game manager has
  // collected it: its late walker must neither be held nor started.
  LoadScene("stage2", R"({"objects": [)" + Walker("Next", 4, 1) + "]}");
  Step(90);
  EXPECT_FALSE(Mover("Next")->IsMove());
  EXPECT_FALSE(FindGameObject("Next")->GetComponent<StartDelay>()->holding());
}
