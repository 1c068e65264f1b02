// A stage's survival clock: a walker penned so tightly that it never comes to rest still gets a
// result within the clock's time; the win by rest comes first when it can; a break loses; a
// stopped game time stops the clock; a stage without a clock (or with a zero one) plays on.
#include "game/SurvivalClock.hpp"

#include <gtest/gtest.h>

#include "game/BreakableObject.hpp"
#include "game/MoveObject.hpp"
#include "tests/game/StagePlay.hpp"

using namespace eng;

namespace {

using stage_play::StageWalker;

class SurvivalClockTest : public stage_play::StagePlayFixture {
protected:
  // One walker at (0, 0, -4) heading for the vase, and a clock of `seconds` (none when negative).
  void Open(float seconds, float speed = 8) {
    std::vector<std::string> objects = {StageWalker("W", {0, 0, -4}, speed)};
    if (seconds >= 0)
      objects.push_back(R"({"name": "Clock", "components": [{"type": "SurvivalClock", "Seconds": )" +
                        std::to_string(seconds) + "}]}");
    StagePlayFixture::Open(objects);
    clock = eng::FindObjectOfType<SurvivalClock>();
  }
  Ref<SurvivalClock> clock;
};

} // namespace

TEST_F(SurvivalClockTest, ATightPenEndsWithAWinWhenTheTimeRunsOut) {
  Open(6);
  DrawLoop({0, 0, -4}, 0.9f);
  ASSERT_EQ(gm->StateType(), GameManager::State::Play);
  const float took = PlayFor(20);
  EXPECT_EQ(gm->StateType(), GameManager::State::Win);
  EXPECT_LE(took, 6.1f);
  EXPECT_GE(took, 5.9f) << "the pen does not rest by itself: the clock ends it";
  EXPECT_EQ(Count("Stage Clear!"), 1);
  EXPECT_EQ(Count("Survived the clock: every walker is held at rest"), 1);
  EXPECT_FALSE(FindGameObject("Vase")->GetComponent<BreakableObject>()->IsBreak());
  EXPECT_TRUE(Mover("W")->IsStop);
  EXPECT_EQ(log->errorLines(), std::vector<std::string>{});
}

// No clock, and a clock of no length: the pen that the clock ends above holds the walker for good.
class NoClockTest : public SurvivalClockTest, public testing::WithParamInterface<float> {};

TEST_P(NoClockTest, TheSamePenPlaysOn) {
  Open(GetParam());
  DrawLoop({0, 0, -4}, 0.9f);
  PlayFor(15);
  EXPECT_EQ(gm->StateType(), GameManager::State::Play) << "the pen holds the walker without resting it";
  EXPECT_EQ(Count("Stage Clear!"), 0);
  if (clock.isAlive()) {
    EXPECT_FALSE(clock->running());
    EXPECT_TRUE(clock->label().isNull()) << "a clock of no length shows nothing";
  }
}

INSTANTIATE_TEST_SUITE_P(SurvivalClock, NoClockTest, testing::Values(-1.0f, 0.0f),
                         [](const testing::TestParamInfo<float>& i) { return i.param < 0 ? "none" : "zero"; });

TEST_F(SurvivalClockTest, TheWinByRestStillComesFirst) {
  // A walker slower than its MinMove a frame counts as still and rests three seconds after the lift.
  Open(10, 3);
  Draw({{-3, 0, 0}, {3, 0, 0}});
  const float took = PlayFor(20);
  EXPECT_EQ(gm->StateType(), GameManager::State::Win);
  EXPECT_LT(took, 4.0f);
  EXPECT_EQ(Count("Survived the clock: every walker is held at rest"), 0);
  Step();
  EXPECT_FALSE(clock->running());
}

TEST_F(SurvivalClockTest, ABreakBeforeTheTimeLoses) {
  Open(8);
  Draw({{-5, 0, 8}, {-4, 0, 8}}); // a wall that guards nothing
  PlayFor(20);
  EXPECT_EQ(gm->StateType(), GameManager::State::Lose);
  EXPECT_EQ(Count("Stage Clear!"), 0);
  EXPECT_FALSE(clock->expired());
}

TEST_F(SurvivalClockTest, StoppedGameTimeStopsTheClockAndTheDisplayFollowsIt) {
  Open(5);
  Step();
  ASSERT_TRUE(clock->label().isAlive());
  EXPECT_EQ(clock->label()->text(), "Time 5") << "the whole length before the lift";
  EXPECT_TRUE(clock->label()->gameObject().activeInHierarchy());
  DrawLoop({0, 0, -4}, 0.9f);
  Step(60);
  EXPECT_NEAR(clock->left(), 4.0f, 0.02f);
  EXPECT_EQ(clock->label()->text(), "Time 4");
  Time::SetTimeScale(0);
  Step(600);
  EXPECT_NEAR(clock->left(), 4.0f, 0.02f) << "no game time passes: the clock stands";
  EXPECT_EQ(gm->StateType(), GameManager::State::Play);
  Time::SetTimeScale(1);
  PlayFor(10);
  EXPECT_EQ(gm->StateType(), GameManager::State::Win);
  Step();
  EXPECT_FALSE(clock->label()->transform().parent()->gameObject().activeSelf()) << "hidden once decided";
}
