// Every stage of the build list, played through the real game flow: the base scene and the stage
// scene load, the stroke goes in through the pointer path (camera, ray onto the drawing surface,
// wall manager), and physics, navigation and the game manager decide. Each stage's solution
// stroke must win it and a tap (no wall) must lose it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Autoplay.hpp"
#include "app/Runner.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Registry.hpp"
#include "engine/core/Scene.hpp"
#include "engine/input/EventSystem.hpp"
#include "game/BreakableObject.hpp"
#include "game/GameManager.hpp"
#include "game/MoveObject.hpp"
#include "game/StageChanger.hpp"
#include "game/wall/WallManager.hpp"
#include "tests/common/StageKit.hpp"

using namespace eng;

namespace {

constexpr int kMaxPlayFrames = 60 * 40; // every stage is decided well within 40 s of game time

std::vector<Vector3> SolutionOf(int stage) {
  std::string rel = "scenes/stage" + std::to_string(stage) + ".solution.json";
  std::ifstream in(Assets::PathOf(rel));
  EXPECT_TRUE(in) << rel;
  std::stringstream ss;
  ss << in.rdbuf();
  std::vector<Vector3> pts;
  Json doc = Json::parse(ss.str());
  for (auto& p : doc.at("points")) pts.emplace_back(p.at(0).get<float>(), p.at(1).get<float>(), p.at(2).get<float>());
  return pts;
}

struct Case {
  int stage;
  bool tap;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << "stage" << c.stage << (c.tap ? " with a tap" : " with its solution");
}

std::string Name(const testing::TestParamInfo<Case>& info) {
  return "stage" + std::to_string(info.param.stage) + (info.param.tap ? "_tap" : "_solution");
}

class StagesTest : public testing_support::EngineFixture, public testing::WithParamInterface<Case> {
protected:
  void SetUp() override {
    app::RegisterAllTypes();
    EngineFixture::SetUp();
  }

  Ref<GameManager> Manager() { return FindObjectOfType<GameManager>(); }

  // Opens the stage beside the base scene, as when a stage is opened in the editor: the stage
  // changer takes its number and loads it afresh.
  void OpenStage(int stage) {
    SceneManager::LoadScene("stage" + std::to_string(stage), LoadSceneMode::Single);
    Scene main = SceneManager::LoadScene("MainScene", LoadSceneMode::Additive);
    SceneManager::SetActiveScene(main);
    ASSERT_TRUE(RunUntil(
        [&] {
          Ref<StageChanger> c = FindObjectOfType<StageChanger>();
          return c && !c->isLoading() && log->Contains("Loaded stage");
        },
        600))
        << "stage" << stage << " did not load";
    Ref<StageChanger> c = FindObjectOfType<StageChanger>();
    ASSERT_EQ(c->stageNo(), stage);
    ASSERT_EQ(c->loadedStage().name(), "stage" + std::to_string(stage));
    ASSERT_EQ(Manager()->StateType(), GameManager::State::Init);
  }

  GameManager::State Play(const std::vector<Vector3>& stroke) {
    RunUntil(app::StrokesAccepted, 120); // as a player, after the stage has settled
    ScriptedPointerInput::Get().StrokeWorld(0, stroke, 0, 2);
    RunUntil(
        [&] {
          auto s = Manager()->StateType();
          return s == GameManager::State::Win || s == GameManager::State::Lose;
        },
        kMaxPlayFrames + 2 * static_cast<int>(stroke.size()) + 4);
    return Manager()->StateType();
  }
};

TEST_P(StagesTest, SolutionWinsAndTapLoses) {
  const Case c = GetParam();
  OpenStage(c.stage);
  if (HasFatalFailure()) return;
  std::vector<Vector3> stroke = SolutionOf(c.stage);
  ASSERT_GE(stroke.size(), 2u);
  if (c.tap) stroke.resize(1);

  GameManager::State end = Play(stroke);
  // Scenes, templates and effects load and run without a single error line.
  EXPECT_EQ(log->errorLines(), std::vector<std::string>{});
  Ref<WallManager> wm = FindObjectOfType<WallManager>();
  if (c.tap) {
    EXPECT_EQ(end, GameManager::State::Lose);
    EXPECT_TRUE(wm->WallMesh.isNull()) << "a tap draws no wall";
    EXPECT_TRUE(log->Contains("Stage Game Over!"));
  } else {
    EXPECT_EQ(end, GameManager::State::Win);
    ASSERT_TRUE(wm->WallMesh.isAlive()) << "the stroke drew no wall: it missed the drawing surface";
    // Every point of the stroke reached the wall manager through the pointer path.
    EXPECT_EQ(wm->PointerPathes.size(), stroke.size());
    for (auto& b : FindObjectsOfType<BreakableObject>()) EXPECT_FALSE(b->IsBreak()) << b->gameObject().name();
    for (auto& m : FindObjectsOfType<MoveObject>()) EXPECT_TRUE(m->IsStop) << m->gameObject().name();
    Ref<StageSceneManager> ssm = FindObjectOfType<StageSceneManager>();
    ASSERT_TRUE(ssm.isAlive());
    EXPECT_TRUE(ssm->Hanabi->activeSelf()) << "the fireworks are on after a win";
  }
}

std::vector<Case> AllCases() {
  std::vector<Case> out;
  for (int s : testing_support::StagesInBuildList()) {
    out.push_back({s, false});
    out.push_back({s, true});
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Stages, StagesTest, testing::ValuesIn(AllCases()), Name);

// The build list names the base scene first, then the stages from 1 without a gap: the game
// reaches every stage with the next-stage button (stage N + 1 after stage N) and ends after the
// last one that exists.
TEST(StageBuildList, BaseSceneThenEveryStageInOrder) {
  app::RegisterAllTypes();
  EngineConfig c;
  c.consoleLog = false;
  Engine engine(c);
  auto& scenes = engine.settings().buildScenes;
  ASSERT_GE(scenes.size(), 2u);
  EXPECT_EQ(scenes[0], "MainScene");
  for (size_t s = 1; s < scenes.size(); ++s) EXPECT_EQ(scenes[s], "stage" + std::to_string(s));
}

} // namespace
