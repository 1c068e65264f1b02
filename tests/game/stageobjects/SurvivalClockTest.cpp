// A stage's survival clock: a walker penned so tightly that it never comes to rest still gets a
// result within the clock's time; the win by rest comes first when it can; a break loses; a
// stopped game time stops the clock; a stage without a clock (or with a zero one) plays on.
#include "game/SurvivalClock.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/SceneQueries.hpp"
#include "engine/core/Time.hpp"
#include "game/BreakableObject.hpp"
#include "game/GameManager.hpp"
#include "game/MoveObject.hpp"
#include "game/Register.hpp"
#include "game/wall/WallManager.hpp"
#include "tests/common/StageKit.hpp"

using namespace eng;
using testing_support::Ground;
using testing_support::Target;

namespace {

constexpr float kPi = 3.14159265f;

// A walker as the stages have it (fast, quick to accelerate, no gravity, rotation frozen).
std::string StageWalker(float speed = 8) {
  return R"({"name": "W", "tag": "Movable", "layer": "Walker", "position": [0, 0, -4], "components": [
    {"type": "Rigidbody", "mass": 1, "useGravity": false, "constraints": 116},
    {"type": "CapsuleCollider", "center": [0, 1.05, 0], "radius": 0.5, "height": 2},
    {"type": "NavMeshAgent", "speed": )" +
         std::to_string(speed) + R"(, "acceleration": 60, "angularSpeed": 720, "radius": 0.5, "height": 2},
    {"type": "MoveObject", "Accel": 1, "MinMove": 0.1}]})";
}

class SurvivalClockTest : public testing_support::StageFixture {
protected:
  void SetUp() override {
    game_module::RegisterGameTypes();
    StageFixture::SetUp();
  }
  // A small board: one walker at (0, 0, -4) heading for a vase at (0, 0, 5), the game and wall
  // managers (the project's wall template), and a clock of `seconds` (none when negative).
  void Open(float seconds, const std::string& walker = StageWalker()) {
    std::vector<std::string> objects = {
        Ground(16), walker, Target("Vase", {0, 0, 5}),
        R"({"name": "Sprine", "components": [{"type": "Spline", "Nodes": [{"position": [0, 0, 0]}, {"position": [1, 0, 0]}]}]})",
        R"({"name": "GM", "id": "gm", "components": [{"type": "GameManager", "WallManager": {"ref": "gm"}},
          {"type": "WallManager", "Sprine": {"ref": "Sprine"}, "WallTemplate": {"template": "Wall"}, "MinInterval": 1}]})"};
    if (seconds >= 0)
      objects.push_back(R"({"name": "Clock", "components": [{"type": "SurvivalClock", "Seconds": )" +
                        std::to_string(seconds) + "}]}");
    LoadStage("stage1", objects);
    gm = FindObjectOfType<GameManager>();
    wm = FindObjectOfType<WallManager>();
    clock = FindObjectOfType<SurvivalClock>();
    Step();
    gm->InitialStage();
  }
  // A closed loop of `radius` round `c`, points a little over the wall manager's interval apart.
  void DrawLoop(Vector3 c, float radius) {
    const int n = std::max(3, static_cast<int>(std::floor(2 * kPi * radius / 1.02f)));
    wm->ResetPath();
    for (int i = 0; i <= n; ++i) {
      const float a = 2 * kPi * static_cast<float>(i % n) / static_cast<float>(n);
      wm->AddPath(c + Vector3(radius * std::cos(a), 0, radius * std::sin(a)));
    }
    // The loop's last point is its first: close the gap with the point before it.
    wm->EndPath();
  }
  // Game seconds until the state leaves Play (or `limit`).
  float PlayFor(float limit) {
    const float start = Time::time();
    RunUntil([&] { return gm->StateType() != GameManager::State::Play || Time::time() - start > limit; },
             static_cast<int>(limit * 60) + 10);
    return Time::time() - start;
  }
  int Count(const std::string& line) {
    auto lines = log->infoLines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  Ref<GameManager> gm;
  Ref<WallManager> wm;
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
  Open(10, StageWalker(3));
  wm->AddPath({-3, 0, 0});
  wm->AddPath({3, 0, 0});
  wm->EndPath();
  const float took = PlayFor(20);
  EXPECT_EQ(gm->StateType(), GameManager::State::Win);
  EXPECT_LT(took, 4.0f);
  EXPECT_EQ(Count("Survived the clock: every walker is held at rest"), 0);
  Step();
  EXPECT_FALSE(clock->running());
}

TEST_F(SurvivalClockTest, ABreakBeforeTheTimeLoses) {
  Open(8);
  wm->AddPath({-5, 0, 8}); // a wall that guards nothing
  wm->AddPath({-4, 0, 8});
  wm->EndPath();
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
