// The survival clock through the stage changer: a restart while the clock is nearly out neither
// wins the old play nor carries its time over; the new copy's clock counts from its whole length.
#include <gtest/gtest.h>

#include "app/Runner.hpp"
#include "engine/core/SceneQueries.hpp"
#include "game/GameManager.hpp"
#include "game/StageChanger.hpp"
#include "game/SurvivalClock.hpp"
#include "game/wall/WallManager.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

// Loads a main scene holding the managers and a one-clock stage, starts play, restarts when under
// a tenth of a second is left, then plays the reloaded stage to its end. Managers are looked up
// once and used across the restart, while the clock is looked up again because it belongs to the
// stage. Loaded() separates the two plays by waiting for a load not yet counted.
const char* kMain = R"({"objects": [
  {"name": "Sprine", "components": [{"type": "Spline"}]},
  {"name": "GameManager", "components": [{"type": "GameManager", "WallManager": {"ref": "GameManager/WallManager"}}],
   "children": [{"name": "WallManager", "components": [{"type": "WallManager", "Sprine": {"ref": "Sprine"}}]}]},
  {"name": "StageChanger", "components": [{"type": "StageChanger"}]}
]})";

// A walker far from its vase (it walks for over two seconds) and a clock of one second.
const char* kStage = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [30, 1, 30]}, {"type": "NavMeshSource"}]},
  {"name": "W", "tag": "Movable", "position": [0, 0, -8], "components": [
    {"type": "Rigidbody", "useGravity": false, "constraints": 116},
    {"type": "CapsuleCollider", "center": [0, 1.05, 0], "radius": 0.5, "height": 2},
    {"type": "NavMeshAgent", "speed": 8, "acceleration": 60}, {"type": "MoveObject", "Accel": 1}]},
  {"name": "Vase", "position": [0, 0, 10], "components": [{"type": "BreakableObject", "OriginalObject": {"ref": "Vase/Look"}, "RubbleCount": 0, "SmokeCount": 0}],
   "children": [{"name": "Look"}]},
  {"name": "Clock", "components": [{"type": "SurvivalClock", "Seconds": 1}]}
]})";

class ClockFlow : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    app::RegisterAllTypes();
    testing_support::EngineOptions o;
    o.assetsDir = QUORVEL_TEST_DATA_DIR "/flow_assets";
    StartEngine(o);
    // Registered before the test loads MainScene, so that stage1 can be found when the changer
    // asks for it.
    AddScene("stage1", kStage);
  }
  Ref<StageChanger> changer() { return FindObjectOfType<StageChanger>(); }
  bool Loaded() {
    // Needs a load beyond the last one counted, so a stage already in place can't satisfy a second
    // call. The comma expression records the new count only on success and yields true.
    return RunUntil([&] { return changer() && !changer()->isLoading() && changer()->loadCount() > loads_; }, 60) &&
           (loads_ = changer()->loadCount(), true);
  }
  int loads_ = 0;
};

} // namespace

TEST_F(ClockFlow, ARestartWhileTheClockIsNearlyOutWinsNothing) {
  LoadScene("MainScene", kMain);
  ASSERT_TRUE(Loaded());
  Ref<GameManager> gm = GameManager::Instance();
  Ref<WallManager> wm = FindObjectOfType<WallManager>();
  wm->EndPath(); // a tap: play starts
  Ref<SurvivalClock> old = FindObjectOfType<SurvivalClock>();
  ASSERT_TRUE(RunUntil([&] { return old->left() < 0.1f; }, 120));
  changer()->OnRestartStage();
  bool ranWhileLoading = false;
  // The old clock may be destroyed during any step, so it is checked again after Step() before
  // running() is read.
  while (changer()->isLoading() && old.isAlive()) {
    Step();
    ranWhileLoading |= old.isAlive() && old->running();
  }
  ASSERT_TRUE(Loaded());
  EXPECT_FALSE(ranWhileLoading);
  EXPECT_EQ(log->Count("Stage Clear!"), 0);
  EXPECT_EQ(gm->StateType(), GameManager::State::Init);

  Ref<SurvivalClock> fresh = FindObjectOfType<SurvivalClock>();
  ASSERT_TRUE(fresh.isAlive());
  EXPECT_FALSE(old.isAlive()) << "the old copy went with its stage";
  wm->EndPath();
  Step(30);
  // Thirty steps take half a second: 1 - 0.5 = 0.5, whereas a carried-over clock would start below
  // 0.1.
  EXPECT_NEAR(fresh->left(), 0.5f, 0.05f) << "counted from its whole length";
  // Waits for any end of play, so a loss stops the wait and shows up in the next check.
  ASSERT_TRUE(RunUntil([&] { return gm->StateType() != GameManager::State::Play; }, 120));
  EXPECT_EQ(gm->StateType(), GameManager::State::Win);
  EXPECT_EQ(log->Count("Stage Clear!"), 1);
  EXPECT_EQ(log->errorLines(), std::vector<std::string>{});
}
