// What the player is told: the wall meter and the ink running out, the broken vase marked, the
// countdown over a late walker, the hint after two losses, the pause under a menu, strokes kept on
// the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "app/Autoplay.hpp"
#include "engine/audio/Audio.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/input/Camera.hpp"
#include "engine/input/EventSystem.hpp"
#include "game/BreakMarker.hpp"
#include "game/BreakableObject.hpp"
#include "game/DelayCountdown.hpp"
#include "game/Ending.hpp"
#include "game/HintButton.hpp"
#include "game/InkMeter.hpp"
#include "game/MenuPause.hpp"
#include "game/MoveObject.hpp"
#include "game/Sound.hpp"
#include "game/StageSelect.hpp"
#include "game/StartDelay.hpp"
#include "game/UiBuild.hpp"
#include "game/wall/WallBudget.hpp"
#include "game/wall/WallManager.hpp"
#include "tests/game/FinishSupport.hpp"

using namespace eng;

namespace {

// Adds stage opening, stroke playback and wall measuring to the shared game fixture. Open and
// StartPlay return void because a gtest ASSERT leaves its function with a plain return.
class Feedback : public GameFixture {
protected:
  // The game on stage `n`, ready for a stroke.
  void Open(int n) {
    // The game comes up on stage 1 whatever `n` is, so that load has to finish before another
    // stage is asked for.
    StartGame();
    ASSERT_TRUE(WaitStage(1));
    if (n != 1) {
      Changer()->OpenStage(n);
      ASSERT_TRUE(WaitStage(n));
    }
    // Settling last lets callers queue a stroke straight away; StartPlay relies on this, as it
    // does not settle by itself.
    Settle();
  }
  Ref<WallManager> Walls() { return FindObjectOfType<WallManager>(); }
  // Draws the stage's solution stroke and runs until play starts.
  void StartPlay(int stage) {
    std::vector<Vector3> pts;
    for (auto& p : app::LoadSolution(stage)) pts.emplace_back(p[0], p[1], p[2]);
    // This only queues the pointer script. The frames run by RunUntil below feed it to the game,
    // and 600 of them make ten seconds. Unlike Play, this returns as soon as play starts, with the
    // walkers still on their way.
    ScriptedPointerInput::Get().StrokeWorld(0, pts, 0, 2);
    ASSERT_TRUE(RunUntil([&] { return State() == GameManager::State::Play; }, 600));
  }
  // Sums the straight pieces between neighbouring wall points, measured apart from the budget so
  // that the meter has an independent figure to agree with. With no point or one point the loop
  // does not run and the length is 0.
  float StrokeLength() {
    float used = 0;
    const auto& path = Walls()->PointerPathes;
    for (size_t i = 1; i < path.size(); ++i) used += glm::length(path[i]->position() - path[i - 1]->position());
    return used;
  }
};

TEST_F(Feedback, TheMeterAgreesWithTheWallAtEveryPointStaysUntilTheResultAndTheInkRunningOutIsSeenHeardAndFelt) {
  Open(3); // a budget of 3.9 units
  Ref<InkMeter> meter = FindObjectOfType<InkMeter>();
  Ref<BreakHaptics> haptics = FindObjectOfType<BreakHaptics>();
  Ref<WallBudget> budget = WallBudget::Current();
  ASSERT_TRUE(meter && haptics && budget);
  Step(1);
  EXPECT_TRUE(meter->Bar->activeInHierarchy()) << "shown before the stroke";
  // Pulses are compared with this earlier count, and the sound requests are cleared, so that both
  // checks below see this stroke alone.
  const int pulses = haptics->pulses();
  AudioSystem::Get().ClearRequests();
  // 1.5 units a step: the fourth point would pass the budget, and so would every later one.
  const std::vector<Vector3> stroke = {{-3, 0, 3.5f}, {-1.5f, 0, 3.5f}, {0, 0, 3.5f}, {1.5f, 0, 3.5f}, {3, 0, 3.5f}};
  // Four frames pass between points, so the loop sees the meter at each wall length. It runs up to
  // the lift, while the stroke is still being drawn.
  const int lift = ScriptedPointerInput::Get().StrokeWorld(0, stroke, 0, 4);
  bool sawPartial = false;
  for (int f = 0; f < lift; ++f) {
    Step(1);
    const float share = meter->Fill->anchorMax().x;
    // With 1, 2 and 3 points the share is 1, then 1 - 1.5/3.9 = 0.62, then 1 - 3/3.9 = 0.23. Once
    // a point has been refused the budget is full and the meter reads 0, although 0.9 units were
    // never drawn.
    const float expected = budget->full() ? 0 : 1 - StrokeLength() / budget->MaxLength;
    EXPECT_NEAR(share, expected, 1e-4f) << "frame " << f << ", " << Walls()->PointerPathes.size() << " points";
    EXPECT_EQ(meter->Label->text(), InkMeter::LabelFor(share));
    // Guards against a meter that jumps from full to empty: the 0.62 and 0.23 readings both count
    // as partial.
    sawPartial = sawPartial || (share > 0.1f && share < 0.9f);
  }
  EXPECT_TRUE(sawPartial);
  ASSERT_TRUE(budget->full());
  // Three points use 3 units; the fourth would make 4.5 and is left out, as is the fifth.
  EXPECT_EQ(Walls()->PointerPathes.size(), 3u);
  EXPECT_EQ(meter->Label->text(), "Wall 0%");
  // Where the finger is: the marker sits on the wall's end.
  EXPECT_TRUE(meter->flashing());
  ASSERT_TRUE(meter->endMarker() && meter->endMarker()->gameObject().activeInHierarchy());
  Vector2 end;
  ASSERT_TRUE(ui_build::OnScreen(Walls()->PointerPathes.back()->position(), end));
  const Rect marker = ui_build::ScreenRect(*meter->endMarker());
  // The rectangle starts at a corner, so half its size is added to compare its centre with the
  // projected wall end, to within one pixel.
  EXPECT_NEAR(marker.x + marker.width * 0.5f, end.x, 1.0f);
  EXPECT_NEAR(marker.y + marker.height * 0.5f, end.y, 1.0f);
  // Two points were refused, the fourth and the fifth, yet the flash, the pulse and the sound come
  // once.
  EXPECT_EQ(meter->inkOuts(), 1) << "once per stroke";
  EXPECT_EQ(haptics->pulses(), pulses + 1);
  const std::vector<std::string> sounds = AudioSystem::Get().requestedNames();
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "inkout"), 1);

  Step(2);
  ASSERT_EQ(State(), GameManager::State::Play);
  EXPECT_TRUE(meter->Bar->activeInHierarchy()) << "still shown after the lift";
  // Up to a minute of frames for the stage to be decided either way; the solution was not drawn,
  // so the test does not depend on which result it is.
  RunUntil([&] { return State() == GameManager::State::Win || State() == GameManager::State::Lose; }, 60 * 60);
  Step(1);
  EXPECT_FALSE(meter->Bar->activeInHierarchy()) << "the result takes the room";
  Step(90);
  EXPECT_FALSE(meter->flashing());
  EXPECT_FALSE(meter->endMarker()->gameObject().activeInHierarchy());
}

TEST_F(Feedback, AStrokeWithinTheBudgetNeverFlashes) {
  Open(3);
  ASSERT_EQ(Play(3), GameManager::State::Win);
  EXPECT_EQ(FindObjectOfType<InkMeter>()->inkOuts(), 0);
  const std::vector<std::string> sounds = AudioSystem::Get().requestedNames();
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "inkout"), 0);
}

TEST_F(Feedback, TheBrokenVaseIsMarkedForAMomentAndTheMarkGoesWithARestart) {
  Open(3);
  // The tap draws only the first point of the solution, which loses this stage with a single vase
  // broken.
  ASSERT_EQ(Play(3, true), GameManager::State::Lose);
  Step(1);
  Ref<BreakMarker> marks = FindObjectOfType<BreakMarker>();
  std::vector<Vector3> broken;
  for (auto& b : *Manager()->breakableObjects())
    if (b->IsBreak()) broken.push_back(b->transform().position());
  ASSERT_EQ(broken.size(), 1u);
  ASSERT_EQ(marks->marked().size(), 1u);
  EXPECT_LT(glm::length(marks->marked()[0] - broken[0]), 0.5f);
  // Seconds is turned into frames at 60 a second, with five more so that the check does not fall
  // on the very frame the mark ends.
  Step(static_cast<int>(marks->Seconds * 60) + 5);
  EXPECT_TRUE(marks->marked().empty()) << "for a moment only";

  Changer()->OpenStage(3);
  // The name stage3 matches the old copy too, but that one is in Lose; WaitStage also wants Init,
  // so it waits for the reloaded stage.
  ASSERT_TRUE(WaitStage(3));
  ASSERT_EQ(Play(3, true), GameManager::State::Lose);
  Step(1);
  EXPECT_EQ(marks->marked().size(), 1u) << "marked again on the next loss";
  // The restart comes one frame after the loss, well before the mark would run out by itself.
  Changer()->OnRestartStage();
  ASSERT_TRUE(WaitStage(3));
  Step(1);
  EXPECT_TRUE(marks->marked().empty()) << "a restart takes the mark away";
}

// The first stage of the build list whose late walkers start after these delays (seconds, in
// increasing order), so that the tests follow the stages as they are rebuilt; 0 when none has.
int StageWithDelays(const std::vector<double>& delays) {
  // The whole list has to match, not part of it: a stage with delays 2 and 3.5 is no answer for
  // {2}. The values used here are exact in binary, so comparing doubles with == works.
  for (int n : app::StagesInBuild()) {
    std::ifstream in(eng::Assets::PathOf("scenes/stage" + std::to_string(n) + ".json"));
    // Parsing without exceptions gives a discarded value for a missing or broken file. The walk
    // then finds nothing in it, and the stage is passed over when delays are asked for.
    const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
    std::vector<double> found;
    // A std::function, since the lambda calls itself through its own captured name. It looks at
    // every depth because components sit inside nested children.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
      if (j.is_object() && j.value("type", "") == "StartDelay" && j.contains("Delay")) found.push_back(j["Delay"]);
      if (j.is_structured())
        for (const auto& e : j) walk(e);
    };
    walk(scene);
    // Scene order is arbitrary: 3.5 followed by 2 in the file still matches {2, 3.5}.
    std::sort(found.begin(), found.end());
    if (found == delays) return n;
  }
  return 0;
}

TEST_F(Feedback, ALateWalkerShowsItsCountdownFromTheWholeDelayDownInGameTime) {
  const int stage = StageWithDelays({2, 3.5}); // two late walkers: 2 s and 3.5 s
  ASSERT_NE(stage, 0) << "no stage with late walkers of 2 s and 3.5 s";
  Open(stage);
  Ref<DelayCountdown> countdown = FindObjectOfType<DelayCountdown>();
  Step(1);
  std::vector<std::string> before = countdown->shown();
  std::sort(before.begin(), before.end());
  // Labels round up to whole seconds, so 3.5 reads "4". They are sorted first because the order of
  // the labels is not part of the check.
  EXPECT_EQ(before, (std::vector<std::string>{"2", "4"})) << "before the stroke: the whole delay";
  StartPlay(stage);
  // Measured in game time from the start of play, since that is when the delays begin to run.
  const float start = Time::time();
  RunUntil([&] { return Time::time() - start >= 1.2f; }, 600);
  Step(1);
  std::vector<std::string> during = countdown->shown();
  std::sort(during.begin(), during.end());
  EXPECT_EQ(during, (std::vector<std::string>{"1", "3"})) << "0.8 s and 2.3 s left";
  // 3.6 s is just past the longer delay of 3.5 s.
  RunUntil([&] { return Time::time() - start >= 3.6f; }, 600);
  Step(1);
  EXPECT_TRUE(countdown->shown().empty()) << "both walking";
}

// A stage's late walkers found whether it has one (kept by the components themselves) or more.
TEST_F(Feedback, EveryLateWalkerOfAStageShowsItsCountdownBeforeTheStroke) {
  const struct {
    int stage;
    std::vector<std::string> shown;
  } cases[] = {{StageWithDelays({2}), {"2"}}, {StageWithDelays({1.5}), {"2"}}, {StageWithDelays({2, 3.5}), {"2", "4"}}};
  // All the stages are checked before any is opened, because 0 means that none was found.
  for (const auto& c : cases) ASSERT_NE(c.stage, 0) << "a stage with those late walkers";
  Open(cases[0].stage);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stage);
    // The first case's stage is already open.
    if (c.stage != cases[0].stage) {
      Changer()->OpenStage(c.stage);
      ASSERT_TRUE(WaitStage(c.stage));
      Settle();
    }
    Step(1);
    std::vector<std::string> shown = FindObjectOfType<DelayCountdown>()->shown();
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(Feedback, AnOpenMenuStopsPhysicsWalkersAndClocksAndBackResumesThem) {
  const int stage = StageWithDelays({2, 3.5}); // late walkers, whose delays the pause holds too
  ASSERT_NE(stage, 0);
  Open(stage);
  StartPlay(stage);
  Step(3); // the walkers on their way
  Ref<StageSelect> select = FindObjectOfType<StageSelect>();
  Ref<MenuPause> pause = FindObjectOfType<MenuPause>();
  std::vector<Ref<MoveObject>> walkers = *Manager()->moveObjects();
  ASSERT_FALSE(walkers.empty());
  Click(*select->OpenButton->gameObjectRef(), 2);
  ASSERT_TRUE(select->isOpen());
  EXPECT_TRUE(pause->paused());
  std::vector<Vector3> at;
  for (auto& w : walkers) at.push_back(w->transform().position());
  const float clock = Time::time();
  std::vector<float> left;
  // Only three frames of play have passed, so both delays still have time left to be held.
  for (auto& d : FindObjectsOfType<StartDelay>()) left.push_back(d->remaining());
  LogCapture log;
  Step(300); // five seconds behind the menu: longer than any walk, any delay, any rest
  // Exact equality on purpose: a paused walker must not drift at all.
  for (size_t i = 0; i < walkers.size(); ++i)
    EXPECT_EQ(walkers[i]->transform().position(), at[i]) << walkers[i]->gameObject().name();
  EXPECT_EQ(Time::time(), clock);
  std::vector<float> leftAfter;
  for (auto& d : FindObjectsOfType<StartDelay>()) leftAfter.push_back(d->remaining());
  EXPECT_EQ(leftAfter, left);
  EXPECT_EQ(State(), GameManager::State::Play);
  EXPECT_FALSE(log.Contains("Stage Game Over!") || log.Contains("Stage Clear!"));

  Click(*select->BackButton->gameObjectRef(), 2);
  EXPECT_FALSE(pause->paused());
  EXPECT_EQ(Time::timeScale(), 1.0f);
  Step(30);
  EXPECT_GT(Time::time(), clock);
  // Summed over all the walkers, because the late ones still stand: about half a second has run of
  // a 2 s delay.
  float moved = 0;
  for (size_t i = 0; i < walkers.size(); ++i) moved += glm::length(walkers[i]->transform().position() - at[i]);
  EXPECT_GT(moved, 0.1f) << "the walkers go on";
  const std::vector<Ref<StartDelay>> delays = FindObjectsOfType<StartDelay>();
  // The delays are compared by index with those read before the pause, so the two lists need the
  // same length.
  ASSERT_EQ(delays.size(), left.size());
  for (size_t i = 0; i < delays.size(); ++i) EXPECT_LT(delays[i]->remaining(), left[i]) << "its clock runs again";

  // The ending pauses too, and choosing a stage from it resumes play.
  FindObjectOfType<Ending>()->Open();
  Step(1);
  EXPECT_TRUE(pause->paused());
  FindObjectOfType<Ending>()->PlayAgain();
  ASSERT_TRUE(WaitStage(1));
  EXPECT_FALSE(pause->paused());
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(Feedback, StrokePointsPastTheBoardsEdgeAreDroppedAndTheStrokeGoesOn) {
  Open(1); // ground x -6..6, z -10..12
  // From the board out past its right edge and back onto it.
  const std::vector<Vector3> stroke = {{2, 0, 0}, {4, 0, 0}, {7.5f, 0, 0}, {9, 0, 0}, {7.5f, 0, 2}, {4, 0, 2}, {2, 0, 2}};
  ScriptedPointerInput::Get().StrokeWorld(0, stroke, 0, 2);
  // Two frames for each of the seven points and one more, so the whole script has been played.
  Step(static_cast<int>(stroke.size()) * 2 + 1);
  const auto& path = Walls()->PointerPathes;
  // The points at x 7.5, 9 and 7.5 fall outside; those at x 2 and 4 on the way out and back
  // remain.
  ASSERT_EQ(path.size(), 4u) << "the four points over the ground";
  for (const auto& n : path) EXPECT_LE(std::abs(n->position().x), 6.0f) << text::Of(n->position());
  EXPECT_TRUE(Walls()->StartDraw);
}

TEST(HintPath, ResampleSpacesPointsEvenlyAlongTheStrokeWithBothEnds) {
  struct Case {
    std::vector<Vector3> stroke;
    int n;
    std::vector<Vector3> expected;
  };
  // Spacing follows the length along the stroke. Round the corner the length is 1 + 3 = 4, so the
  // middle of three points lies 2 along: 1 on the first leg and 1 up the second, at (1, 0, 1). A
  // single point is repeated to fill `n`, and an empty stroke stays empty whatever `n` is.
  const Case cases[] = {
      {{{0, 0, 0}, {4, 0, 0}}, 5, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}},
      {{{0, 0, 0}, {1, 0, 0}, {1, 0, 3}}, 3, {{0, 0, 0}, {1, 0, 1}, {1, 0, 3}}}, // round a corner
      {{{0, 0, 0}, {0, 0, 0}, {2, 0, 0}}, 3, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}, // a repeated point
      {{{5, 0, 5}}, 2, {{5, 0, 5}, {5, 0, 5}}},
      {{}, 4, {}},
  };
  for (const Case& c : cases) {
    const std::vector<Vector3> got = HintButton::Resample(c.stroke, c.n);
    // Fatal, so that the loop below never indexes past a shorter result.
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_LT(glm::length(got[i] - c.expected[i]), 1e-4f) << i;
  }
}

TEST_F(Feedback, AfterTwoLossesTheHintGoesThroughTheRewardedVideoHalfThenAllForThatTryOnly) {
  Open(3);
  Ref<HintButton> hint = FindObjectOfType<HintButton>();
  // One failed try as a player makes it: a tap that loses, then a restart, leaving the stage ready
  // for input.
  auto lose = [&] {
    EXPECT_EQ(Play(3, true), GameManager::State::Lose);
    Changer()->OnRestartStage();
    EXPECT_TRUE(WaitStage(3));
    Settle();
  };
  lose();
  EXPECT_FALSE(hint->offered()) << "one loss is not stuck";
  lose();
  ASSERT_TRUE(hint->offered());
  // Being offered shows nothing yet; the dots come with the press.
  EXPECT_EQ(hint->dotsShown(), 0);

  LogCapture log;
  Click(*hint->Button->gameObjectRef());
  EXPECT_EQ(log.Count("ShowRewardedVideo: skip showing rewarded video"), 1);
  EXPECT_EQ(hint->level(), 1);
  ASSERT_GE(hint->pathDots(), 4) << "a stroke of 3 units";
  // Half is rounded up: 5 dots would show 3.
  EXPECT_EQ(hint->dotsShown(), (hint->pathDots() + 1) / 2) << "the first half";
  EXPECT_TRUE(hint->offered());
  Click(*hint->Button->gameObjectRef());
  EXPECT_EQ(log.Count("ShowRewardedVideo: skip showing rewarded video"), 2);
  EXPECT_EQ(hint->dotsShown(), hint->pathDots()) << "all of it";
  EXPECT_FALSE(hint->offered()) << "nothing more to give";
  EXPECT_FALSE(log.Contains("Stage Game Over!"));
  // Had the press reached the board it would have counted as a tap, starting play and losing the
  // stage.
  EXPECT_EQ(State(), GameManager::State::Init) << "a press on the button draws nothing";

  Changer()->OnRestartStage();
  ASSERT_TRUE(WaitStage(3));
  Step(1);
  EXPECT_EQ(hint->dotsShown(), 0) << "for that try only";
  // The restart clears the dots but keeps the count of losses.
  EXPECT_TRUE(hint->offered()) << "still stuck: offered again";

  ASSERT_EQ(Play(3), GameManager::State::Win);
  Changer()->OnRestartStage();
  ASSERT_TRUE(WaitStage(3));
  Step(1);
  EXPECT_FALSE(hint->offered()) << "a win starts the count again";
}

} // namespace
