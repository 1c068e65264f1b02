// The input guard through the event system: quick double and triple clicks on Next Stage and
// Restart never reach the new stage as a tap, a press right after a stage appears never draws,
// a press that began on a button never draws.
#include <gtest/gtest.h>

#include "app/Autoplay.hpp"
#include "engine/input/EventSystem.hpp"
#include "game/StageResult.hpp"
#include "game/StrokeGuard.hpp"
#include "game/wall/MouseCheck.hpp"
#include "game/wall/WallManager.hpp"
#include "tests/game/FinishSupport.hpp"

using namespace eng;

namespace {

struct ClickCase {
  const char* name;
  bool next;  // Next Stage after a win; else Restart after a loss
  int clicks; // 2 or 3
  bool guard; // false: the guard removed, to show what it prevents
};

class GuardClicks : public GameFixture, public testing::WithParamInterface<ClickCase> {};

// The points of a quick multi-click: down and up 3 frames (50 ms) apart, a new click every 9
// frames (150 ms), as a hand clicks.
void MultiClick(Vector2 at, int clicks) {
  auto& script = ScriptedPointerInput::Get();
  for (int i = 0; i < clicks; ++i) {
    script.At(9 * i, {PointerSample::Phase::Down, -1, at});
    script.At(9 * i + 3, {PointerSample::Phase::Up, -1, at});
  }
}

TEST_P(GuardClicks, QuickClicksNeverStartPlayOnTheNewStage) {
  const ClickCase c = GetParam();
  StartGame();
  ASSERT_TRUE(WaitStage(1));
  ASSERT_EQ(Play(1, !c.next), c.next ? GameManager::State::Win : GameManager::State::Lose);
  Step(10);
  if (!c.guard) Object::DestroyImmediate(FindObjectOfType<StrokeGuard>()->gameObjectRef());
  GameObject& button =
      c.next ? FindObjectOfType<ShowNextStage>()->ButtonNextStage->gameObject() : Named("ButtonRestart");
  const int losses = log->Count("Stage Game Over!");
  const int loads = Changer()->loadCount();
  MultiClick(app::ScreenCenterOf(button), c.clicks);
  Step(9 * c.clicks + 30);
  const int stage = c.next ? 2 : 1;
  EXPECT_EQ(Changer()->stageNo(), stage);
  EXPECT_GE(Changer()->loadCount(), loads + 1);
  Ref<WallManager> wm = FindObjectOfType<WallManager>();
  if (c.guard) {
    EXPECT_EQ(State(), GameManager::State::Init) << "no click reached the new stage as a tap";
    EXPECT_TRUE(wm->PointerPathes.empty());
    EXPECT_FALSE(wm->EndDraw());
    EXPECT_EQ(log->Count("Stage Game Over!"), losses);
    // The stage is still playable as usual once the hand has settled.
    EXPECT_EQ(Play(stage), GameManager::State::Win);
  } else {
    EXPECT_NE(State(), GameManager::State::Init) << "without the guard a later click lands as a tap";
  }
}

std::string ClickName(const testing::TestParamInfo<ClickCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Guard, GuardClicks,
                         testing::Values(ClickCase{"DoubleNext", true, 2, true}, ClickCase{"TripleNext", true, 3, true},
                                         ClickCase{"DoubleRestart", false, 2, true},
                                         ClickCase{"TripleRestart", false, 3, true},
                                         ClickCase{"TripleNextUnguarded", true, 3, false}),
                         ClickName);

class Guard : public GameFixture {
protected:
  Ref<WallManager> Wall() { return FindObjectOfType<WallManager>(); }
  std::vector<Vector3> Solution() {
    std::vector<Vector3> pts;
    for (auto& p : app::LoadSolution(1)) pts.emplace_back(p[0], p[1], p[2]);
    return pts;
  }
};

TEST_F(Guard, APressSoonAfterTheStageAppearsDoesNotDrawOneLaterDoes) {
  StartGame();
  ASSERT_TRUE(WaitStage(1)); // the frame in which the stage was put in place
  // 0.15 s after: nothing is drawn, and the lift starts no play.
  Step(ScriptedPointerInput::Get().StrokeWorld(0, Solution(), 9, 1) + 2);
  EXPECT_TRUE(Wall()->PointerPathes.empty());
  EXPECT_EQ(State(), GameManager::State::Init);
  EXPECT_GE(FindObjectOfType<StrokeGuard>()->refused(), 1);
  // Well after the settle time (and the refused press's own quiet time), the stroke draws.
  Step(20);
  EXPECT_EQ(Play(1), GameManager::State::Win);
}

TEST_F(Guard, APressThatBeganOnAButtonNeverDraws) {
  StartGame();
  ASSERT_TRUE(WaitStage(1));
  Settle();
  // Down on the stage select button, dragged over the board, lifted there.
  Ref<Camera> cam(Camera::main());
  const Vector2 from = app::ScreenCenterOf(Named("ButtonStages"));
  const Vector2 over = Vector2(cam->WorldToScreenPoint({0, 0, 0}));
  auto& script = ScriptedPointerInput::Get();
  script.At(0, {PointerSample::Phase::Down, 0, from});
  for (int i = 1; i <= 8; ++i) script.At(i, {PointerSample::Phase::Move, 0, from + (over - from) * (i / 8.0f)});
  script.At(9, {PointerSample::Phase::Up, 0, over});
  Step(11);
  EXPECT_TRUE(Wall()->PointerPathes.empty());
  EXPECT_EQ(State(), GameManager::State::Init);
  // A press just after that one (a second click) does not draw either.
  script.StrokeWorld(0, Solution(), 0, 1);
  Step(12);
  EXPECT_TRUE(Wall()->PointerPathes.empty());
  EXPECT_EQ(State(), GameManager::State::Init);
}

TEST_F(Guard, AFingerHeldAcrossARestartDoesNotEndAStrokeOnTheNewStage) {
  StartGame();
  ASSERT_TRUE(WaitStage(1));
  Settle();
  Ref<Camera> cam(Camera::main());
  auto& script = ScriptedPointerInput::Get();
  // Finger 0 goes down on the board (the first point of a stroke) and stays.
  script.At(0, {PointerSample::Phase::Down, 0, Vector2(cam->WorldToScreenPoint({-3, 0, 0}))});
  Step(2);
  ASSERT_EQ(Wall()->PointerPathes.size(), 1u);
  // Finger 1 presses Restart; the stage reloads while finger 0 is down.
  const int loads = Changer()->loadCount();
  Click(Named("ButtonRestart"), 3, 1);
  ASSERT_EQ(State(), GameManager::State::Init) << "finger 0 is still down";
  ASSERT_TRUE(RunUntil([&] { return Changer()->loadCount() > loads; }, 60));
  Step(30);
  script.At(0, {PointerSample::Phase::Up, 0, Vector2(cam->WorldToScreenPoint({-3, 0, 0}))});
  Step(3);
  EXPECT_EQ(State(), GameManager::State::Init) << "the lift of the old press starts no play";
  EXPECT_FALSE(Wall()->EndDraw());
}

TEST_F(Guard, AClickInTheFrameAfterTheNextStageAppearedFindsNoNextStageButton) {
  StartGame();
  ASSERT_TRUE(WaitStage(1));
  ASSERT_EQ(Play(1), GameManager::State::Win);
  Step(2);
  GameObject& next = FindObjectOfType<ShowNextStage>()->ButtonNextStage->gameObject();
  const Vector2 at = app::ScreenCenterOf(next);
  const int loads = Changer()->loadCount();
  Click(next, 0);
  // The input of the very next frame after the load: pointer events run before the result
  // display's per-frame step.
  ASSERT_TRUE(RunUntil([&] { return Changer()->loadCount() > loads; }, 60));
  EXPECT_FALSE(next.activeSelf());
  auto& script = ScriptedPointerInput::Get();
  script.At(0, {PointerSample::Phase::Down, 0, at});
  script.At(1, {PointerSample::Phase::Up, 0, at});
  Step(20);
  EXPECT_EQ(Changer()->stageNo(), 2) << "the second click skipped a stage";
  EXPECT_EQ(State(), GameManager::State::Init);
}

TEST_F(Guard, WithoutTheGuardEveryPressDraws) {
  StartGame();
  ASSERT_TRUE(WaitStage(1));
  Object::DestroyImmediate(FindObjectOfType<StrokeGuard>()->gameObjectRef());
  Step(1);
  Step(ScriptedPointerInput::Get().StrokeWorld(0, Solution(), 0, 1) + 2);
  EXPECT_EQ(Wall()->PointerPathes.size(), Solution().size());
  EXPECT_EQ(State(), GameManager::State::Play);
}

} // namespace
