// The game flow on small scenes named like the real ones: stage loading and reloading, the
// start of play, the clear and game-over checks, and the result display.
#include <gtest/gtest.h>

#include "app/Runner.hpp"
#include "engine/core/Engine.hpp"
#include "game/BreakableObject.hpp"
#include "game/GameManager.hpp"
#include "game/MoveObject.hpp"
#include "game/StageChanger.hpp"
#include "game/StageResult.hpp"
#include "game/wall/WallManager.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

// The base scene: the game manager with its wall manager, the stage changer, a spline, and the
// game-over object with its display.
const char* kMain = R"({"objects": [
  {"name": "Sprine", "components": [{"type": "Spline"}]},
  {"name": "GameManager", "components": [{"type": "GameManager", "WallManager": {"ref": "GameManager/WallManager"}}],
   "children": [{"name": "WallManager", "components": [{"type": "WallManager", "Sprine": {"ref": "Sprine"}}]}]},
  {"name": "StageChanger", "components": [{"type": "StageChanger"}]},
  {"name": "Result", "components": [{"type": "ShowGameOver", "Target": {"ref": "GameOver"}}]},
  {"name": "GameOver", "active": false}
]})";

// A stage with one target and its fireworks; no walkers, so play is won at once.
std::string Stage(int n) {
  return R"({"objects": [
    {"name": "Stage)" +
         std::to_string(n) + R"(", "components": [{"type": "StageSceneManager", "Hanabi": {"ref": "Hanabi"}}]},
    {"name": "Hanabi", "active": false},
    {"name": "Target", "position": [3, 0, 0], "components": [{"type": "BreakableObject", "OriginalObject": {"ref": "Target/Look"}, "RubbleCount": 0, "SmokeCount": 0}],
     "children": [{"name": "Look"}]}
  ]})";
}

class Flow : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    app::RegisterAllTypes();
    // Its own assets: only the stages these tests make exist.
    testing_support::EngineOptions o;
    o.assetsDir = QUORVEL_TEST_DATA_DIR "/flow_assets";
    StartEngine(o);
    AddScene("stage1", Stage(1));
    AddScene("stage2", Stage(2));
  }
  void StartGame() { LoadScene("MainScene", kMain); }
  bool Loaded(int n) {
    return RunUntil(
        [&] {
          Ref<StageChanger> c = FindObjectOfType<StageChanger>();
          return c && !c->isLoading() && c->loadedStage().name() == "stage" + std::to_string(n);
        },
        30);
  }
  int CopiesOf(const std::string& name) {
    int n = 0;
    for (int i = 0; i < SceneManager::sceneCount(); ++i) n += SceneManager::GetSceneAt(i).name() == name;
    return n;
  }
  Ref<GameManager> gm() { return GameManager::Instance(); }
};

TEST_F(Flow, ColdStartLogsTheScenesAndLoadsTheFirstStage) {
  StartGame();
  ASSERT_TRUE(Loaded(1));
  auto lines = log->infoLines();
  auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
  ASSERT_LT(at("CheckLoadedStage"), static_cast<long>(lines.size()));
  EXPECT_EQ(at("loaded:MainScene Valid:True Loaded:True"), at("CheckLoadedStage") + 1);
  EXPECT_LT(at("loaded:MainScene Valid:True Loaded:True"), at("Loaded stage"));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Loaded stage"), 1);
  EXPECT_EQ(FindObjectOfType<StageChanger>()->stageNo(), 1);
  EXPECT_EQ(CopiesOf("stage1"), 1);
  EXPECT_TRUE(log->errorLines().empty()) << log->errorLines().front();
}

TEST_F(Flow, AStageAlreadyLoadedBesideTheBaseIsTakenOver) {
  AddScene("stage3", Stage(3));
  StartGame();
  SceneManager::LoadScene("stage3", LoadSceneMode::Additive);
  // The changer looked when it was created: only the base was there. A fresh changer sees stage3.
  Object::Destroy(FindObjectOfType<StageChanger>()->gameObjectRef());
  Step();
  Ref<GameObject> again = GameObject::Create("Changer2");
  again->AddComponent<StageChanger>();
  EXPECT_EQ(again->GetComponent<StageChanger>()->stageNo(), 3);
  ASSERT_TRUE(Loaded(3));
  EXPECT_EQ(CopiesOf("stage3"), 1) << "the start step loaded a second copy and unloaded the first";
}

TEST_F(Flow, RestartLoadsASecondCopyBeforeUnloadingTheFirst) {
  StartGame();
  ASSERT_TRUE(Loaded(1));
  Scene first = FindObjectOfType<StageChanger>()->loadedStage();
  int maxCopies = 0;
  FindObjectOfType<StageChanger>()->OnRestartStage();
  for (int i = 0; i < 10; ++i) {
    Step();
    maxCopies = std::max(maxCopies, CopiesOf("stage1"));
  }
  EXPECT_EQ(maxCopies, 2);
  Ref<StageChanger> c = FindObjectOfType<StageChanger>();
  EXPECT_EQ(c->stageNo(), 1);
  EXPECT_NE(c->loadedStage(), first);
  EXPECT_EQ(CopiesOf("stage1"), 1);
  EXPECT_EQ(gm()->StateType(), GameManager::State::Init);
}

TEST_F(Flow, ARequestWhileLoadingIsIgnored) {
  StartGame();
  ASSERT_TRUE(Loaded(1));
  Ref<StageChanger> c = FindObjectOfType<StageChanger>();
  c->OnNextStage();
  c->OnNextStage(); // a double tap
  ASSERT_TRUE(Loaded(2));
  EXPECT_EQ(c->stageNo(), 2);
  EXPECT_TRUE(log->Contains("OnNextStage ignored: stage2 is still loading"));
}

// Past the last stage there is no scene to load: the request ends before the old stage goes,
// with a plain line and no error. A restart asks for the same missing number (the stage number
// stays past the last), so it fails the same way: stage 2 stays, still won.
TEST_F(Flow, PastTheLastStageNextAndRestartFailQuietlyAndTheOldStageStays) {
  StartGame();
  ASSERT_TRUE(Loaded(1));
  Ref<StageChanger> c = FindObjectOfType<StageChanger>();
  c->OnNextStage();
  ASSERT_TRUE(Loaded(2));
  Scene two = c->loadedStage();
  FindObjectOfType<WallManager>()->EndPath(); // play: no walkers, so the stage is won
  Step();
  ASSERT_EQ(gm()->StateType(), GameManager::State::Win);
  log->Clear();
  struct Request {
    const char* name;
    void (StageChanger::*call)();
    int stageNo;
  };
  for (const Request& r :
       {Request{"next", &StageChanger::OnNextStage, 3}, Request{"restart", &StageChanger::OnRestartStage, 3},
        Request{"next again", &StageChanger::OnNextStage, 4}}) {
    SCOPED_TRACE(r.name);
    log->Clear();
    (c.Get()->*r.call)();
    Step(5);
    EXPECT_EQ(c->stageNo(), r.stageNo);
    EXPECT_FALSE(c->isLoading());
    EXPECT_EQ(c->loadedStage(), two) << "the old stage stays";
    EXPECT_EQ(gm()->StateType(), GameManager::State::Win) << "neither cleared nor re-initialised";
    EXPECT_EQ(log->errorLines(), std::vector<std::string>{});
    EXPECT_EQ(log->infoLines(), std::vector<std::string>{"stage" + std::to_string(r.stageNo) +
                                                         " is not in the build: the stage stays as it is"});
  }
}

// A build list with a gap (stage1, stage3, stage4): Next goes to the next stage listed, as the
// stage select and the continue rule do, and Restart then reloads that stage. Past the last one,
// the number goes one further and its load fails as the end of the stages.
class FlowWithAGap : public Flow {
protected:
  void SetUp() override {
    app::RegisterAllTypes();
    testing_support::EngineOptions o;
    o.assetsDir = QUORVEL_TEST_DATA_DIR "/flow_assets";
    StartEngine(o);
    for (int n : {1, 3, 4}) AddScene("stage" + std::to_string(n), Stage(n));
  }
};

TEST_F(FlowWithAGap, NextSkipsTheGapAndRestartReloadsTheStageItReached) {
  StartGame();
  ASSERT_TRUE(Loaded(1));
  Ref<StageChanger> c = FindObjectOfType<StageChanger>();
  struct Request {
    const char* name;
    void (StageChanger::*call)();
    int stageNo;
    bool loads; // a new copy of that stage is in place afterwards
  };
  for (const Request& r : {Request{"next", &StageChanger::OnNextStage, 3, true},
                           Request{"restart", &StageChanger::OnRestartStage, 3, true},
                           Request{"next", &StageChanger::OnNextStage, 4, true},
                           Request{"next past the last", &StageChanger::OnNextStage, 5, false}}) {
    SCOPED_TRACE(std::string(r.name) + " to stage" + std::to_string(r.stageNo));
    log->Clear();
    const int loads = c->loadCount();
    (c.Get()->*r.call)();
    Step(5);
    EXPECT_EQ(c->stageNo(), r.stageNo);
    EXPECT_EQ(c->loadCount(), loads + (r.loads ? 1 : 0));
    EXPECT_EQ(c->loadedStage().name(), "stage" + std::to_string(r.loads ? r.stageNo : 4));
    EXPECT_EQ(log->Contains("stage" + std::to_string(r.stageNo) + " is not in the build: the stage stays as it is"),
              !r.loads);
    EXPECT_EQ(log->errorLines(), std::vector<std::string>{});
  }
}

TEST_F(Flow, ClearAndGameOverInOneFrameEndInLoseWithFireworks) {
  StartGame();
  ASSERT_TRUE(Loaded(1));
  Ref<GameObject> hanabi;
  for (auto& r : FindObjectOfType<StageChanger>()->loadedStage().rootGameObjects())
    if (r->name() == "Hanabi") hanabi = r;
  ASSERT_FALSE(hanabi.isNull());
  FindObjectOfType<WallManager>()->EndPath();
  EXPECT_EQ(gm()->StateType(), GameManager::State::Play) << "play starts inside the lift";
  FindObjectOfType<BreakableObject>()->SetIsBreak(true);
  log->Clear();
  Step();
  EXPECT_EQ(log->infoLines(), (std::vector<std::string>{"Stage Clear!", "Stage Game Over!"}));
  EXPECT_EQ(gm()->StateType(), GameManager::State::Lose);
  EXPECT_TRUE(hanabi->activeSelf());
  Step();
  bool shown = false;
  for (auto& r : SceneManager::GetSceneByName("MainScene").rootGameObjects())
    if (r->name() == "GameOver") shown = r->activeSelf();
  EXPECT_TRUE(shown);
}

TEST_F(Flow, TheEndOfTheStrokeStartsPlayOncePerStage) {
  StartGame();
  ASSERT_TRUE(Loaded(1));
  Ref<WallManager> wm = FindObjectOfType<WallManager>();
  wm->EndPath();
  Step();
  ASSERT_EQ(gm()->StateType(), GameManager::State::Win);
  wm->EndPath(); // the flag is still up: nothing starts again
  Step();
  EXPECT_EQ(gm()->StateType(), GameManager::State::Win);
  EXPECT_EQ(log->Count("Stage Clear!"), 1);
}

} // namespace

// The same flow on the game's own scenes.
class RealScenes : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    app::RegisterAllTypes();
    EngineFixture::SetUp();
  }
  Ref<StageChanger> changer() { return FindObjectOfType<StageChanger>(); }
  bool Loaded(int n) {
    return RunUntil(
        [&] {
          Ref<StageChanger> c = changer();
          return c && !c->isLoading() && c->loadedStage().name() == "stage" + std::to_string(n);
        },
        120);
  }
};

TEST_F(RealScenes, ColdStartRestartAndTheEndOfTheGame) {
  SceneManager::LoadScene("MainScene");
  ASSERT_TRUE(Loaded(1));
  auto lines = log->infoLines();
  auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
  EXPECT_EQ(at("loaded:MainScene Valid:True Loaded:True"), at("CheckLoadedStage") + 1);
  EXPECT_LT(at("CheckLoadedStage"), at("Loaded stage"));
  EXPECT_LT(at("Loaded stage"), static_cast<long>(lines.size()));

  // Restart: a second copy comes before the first goes; the number stays.
  int copies = 0;
  changer()->OnRestartStage();
  for (int i = 0; i < 10; ++i) {
    Step();
    int n = 0;
    for (int k = 0; k < SceneManager::sceneCount(); ++k) n += SceneManager::GetSceneAt(k).name() == "stage1";
    copies = std::max(copies, n);
  }
  EXPECT_EQ(copies, 2);
  EXPECT_EQ(changer()->stageNo(), 1);

  // Walk to the last stage; one more fails as described and the game goes on.
  std::vector<int> stages;
  for (auto& s : engine->settings().buildScenes)
    if (s.rfind("stage", 0) == 0) stages.push_back(std::stoi(s.substr(5)));
  int last = *std::max_element(stages.begin(), stages.end());
  for (int n = 2; n <= last; ++n) {
    changer()->OnNextStage();
    ASSERT_TRUE(Loaded(n));
  }
  log->Clear();
  changer()->OnNextStage();
  Step(5);
  EXPECT_EQ(changer()->stageNo(), last + 1);
  EXPECT_EQ(changer()->loadedStage().name(), "stage" + std::to_string(last));
  // The restart button asks for the same missing number: it fails the same way. Neither is an
  // error: running out of stages is the expected end.
  changer()->OnRestartStage();
  Step(5);
  EXPECT_EQ(changer()->stageNo(), last + 1);
  EXPECT_EQ(changer()->loadedStage().name(), "stage" + std::to_string(last));
  EXPECT_EQ(log->errorLines(), std::vector<std::string>{});
  EXPECT_EQ(log->Count("stage" + std::to_string(last + 1) + " is not in the build: the stage stays as it is"), 2);
}
