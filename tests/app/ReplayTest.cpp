// Replays in the real game flow: a recorded play played again reaches the same result on the
// same frame, through its link; the result screen's buttons; the --replay run's answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/Autoplay.hpp"
#include "app/GameConfig.hpp"
#include "app/ReplayRun.hpp"
#include "app/Runner.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/core/Screen.hpp"
#include "game/ClearOfBoard.hpp"
#include "game/GameManager.hpp"
#include "game/HintButton.hpp"
#include "game/Progress.hpp"
#include "game/StageResult.hpp"
#include "game/UiBuild.hpp"
#include "game/ReplayControls.hpp"
#include "game/Replays.hpp"
#include "game/StageChanger.hpp"
#include "game/wall/WallManager.hpp"
#include "tests/common/RunCommand.hpp"

using namespace eng;

namespace {

std::vector<Vector3> Solution(int stage) {
  std::vector<Vector3> pts;
  for (auto& p : app::LoadSolution(stage)) pts.emplace_back(p[0], p[1], p[2]);
  return pts;
}

enum class Stroke { Solution, Tap, FirstHalf };

std::vector<Vector3> StrokeOf(int stage, Stroke s) {
  std::vector<Vector3> pts = Solution(stage);
  if (s == Stroke::Tap) pts.resize(1);
  if (s == Stroke::FirstHalf) pts.resize(std::max<size_t>(2, pts.size() / 2));
  return pts;
}

// A game from stage `stage` as the player has it, with the replay system watching.
struct Game {
  app::ScratchDataDir data;
  std::optional<Engine> engine;
  explicit Game(int stage, uint32_t seed = 12345) {
    EngineConfig c = app::GameEngineConfig();
    c.seed = seed;
    c.dataDir = data.path;
    c.consoleLog = false;
    engine.emplace(c);
    Prefs::Reload();
    Replays::Get();
    EXPECT_TRUE(app::StartGame(*engine, stage));
    EXPECT_TRUE(engine->RunUntil([] { return Replays::Get().frameInStage() >= 0; }, 600));
    engine->RunUntil(app::StrokesAccepted, 120);
  }
  GameManager::State state() { return FindObjectOfType<GameManager>()->StateType(); }
  bool decided() { return state() == GameManager::State::Win || state() == GameManager::State::Lose; }
  // Draws `pts` through the pointer path, one point every two frames, `wait` frames from now.
  void Draw(const std::vector<Vector3>& pts, int wait = 0) {
    ScriptedPointerInput::Get().StrokeWorld(0, pts, wait, 2);
    engine->RunUntil([&] { return decided(); }, 60 * 90);
  }
};

struct Case {
  int stage;
  Stroke stroke;
  int wait; // frames before the stroke begins
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  static const char* const kStroke[] = {"solution", "tap", "half"};
  return "stage" + std::to_string(info.param.stage) + "_" + kStroke[static_cast<int>(info.param.stroke)] + "_wait" +
         std::to_string(info.param.wait);
}

class ReplayPlays : public ::testing::TestWithParam<Case> {
protected:
  static void SetUpTestSuite() { app::RegisterAllTypes(); }
};

} // namespace

// Recorded in one engine, through the link, played again in another: the same result on the
// same frame.
TEST_P(ReplayPlays, SameResultOnTheSameFrame) {
  const Case c = GetParam();
  std::string link;
  replay::Record rec;
  {
    Game g(c.stage);
    g.Draw(StrokeOf(c.stage, c.stroke), c.wait);
    ASSERT_TRUE(g.decided());
    ASSERT_TRUE(Replays::Get().last().has_value());
    rec = *Replays::Get().last();
    link = replay::EncodeLink(rec);
  }
  EXPECT_EQ(rec.stage, c.stage);
  EXPECT_EQ(rec.seed, 12345u);
  EXPECT_EQ(rec.version, Replays::ProgramVersion());
  EXPECT_GE(rec.liftFrame, c.wait);
  EXPECT_EQ(rec.points.size(), c.stroke == Stroke::Tap ? 1u : StrokeOf(c.stage, c.stroke).size());
  if (c.stroke == Stroke::Solution) {
    EXPECT_EQ(rec.result, replay::Result::Win);
  }
  if (c.stroke == Stroke::Tap) {
    EXPECT_EQ(rec.result, replay::Result::Lose);
  }
  const replay::Record back = replay::DecodeLink(link);
  ASSERT_EQ(back, rec);
  const app::ReplayOutcome o = app::PlayReplayHeadless(back);
  EXPECT_TRUE(o.decided);
  EXPECT_EQ(o.result, rec.result) << replay::ResultName(o.result);
  EXPECT_EQ(o.frame, rec.resultFrame);
  EXPECT_EQ(o.errorLines, 0);
  EXPECT_NE(app::FormatReplayOutcome(back, o).find("the same as recorded"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Stages, ReplayPlays,
                         ::testing::Values(Case{1, Stroke::Solution, 0}, Case{1, Stroke::Tap, 0},
                                           Case{2, Stroke::Solution, 37}, Case{2, Stroke::Tap, 5},
                                           Case{3, Stroke::Solution, 0}, Case{3, Stroke::FirstHalf, 11},
                                           Case{1, Stroke::FirstHalf, 90}),
                         CaseName);

// The result screen: Replay plays the loss again in the game (the wall grows as drawn, the vase
// breaks on the same frame), a press ends a replay and the stage opens for a new try, and a
// replay whose result is not the recorded one says so.
TEST(ReplayButtons, ReplayAfterALossAndAPressEndsIt) {
  app::RegisterAllTypes();
  Game g(3);
  g.Draw(StrokeOf(3, Stroke::Tap));
  ASSERT_EQ(g.state(), GameManager::State::Lose);
  Replays& rep = Replays::Get();
  const replay::Record rec = *rep.last();
  g.engine->RunFrames(2);
  Ref<ReplayControls> controls = FindObjectOfType<ReplayControls>();
  ASSERT_TRUE(controls);
  EXPECT_TRUE(controls->offered());
  ASSERT_TRUE(app::ClickObject(controls->replayButton()->gameObject()));
  g.engine->RunUntil([&] { return rep.phase() == Replays::Phase::Playing; }, 300);
  ASSERT_EQ(rep.phase(), Replays::Phase::Playing);
  EXPECT_FALSE(controls->offered());
  g.engine->RunFrames(2);
  EXPECT_NE(controls->caption()->text().find("press anywhere to end"), std::string::npos);
  // Strokes are refused while it plays: a drawn line leaves the path to the replay.
  Ref<WallManager> wall = FindObjectOfType<WallManager>();
  g.engine->RunUntil([&] { return rep.phase() == Replays::Phase::Finished; }, 60 * 90);
  ASSERT_EQ(rep.phase(), Replays::Phase::Finished);
  EXPECT_EQ(rep.reached(), rec.result);
  EXPECT_EQ(rep.reachedFrame(), rec.resultFrame);
  EXPECT_EQ(wall->PointerPathes.size(), rec.points.size());
  g.engine->RunFrames(2);
  EXPECT_NE(controls->caption()->text().find("as played"), std::string::npos) << controls->caption()->text();
  EXPECT_TRUE(controls->offered()); // the replay can be watched again or shared

  // Fast, and a press on the board ends it: the stage loads again for a new try.
  Ref<StageChanger> changer = FindObjectOfType<StageChanger>();
  const int loads = changer->loadCount();
  controls->PressReplay(controls->FastSpeed);
  g.engine->RunUntil([&] { return rep.phase() == Replays::Phase::Playing; }, 300);
  EXPECT_EQ(rep.speed(), 3);
  g.engine->RunFrames(10);
  ScriptedPointerInput::Get().Stroke(1, {Vector2(270, 400), Vector2(300, 400)}, 0, 1);
  g.engine->RunFrames(3);
  EXPECT_EQ(rep.phase(), Replays::Phase::Idle);
  g.engine->RunUntil([&] { return changer->loadCount() == loads + 2 && !changer->isLoading(); }, 300);
  g.engine->RunFrames(2);
  EXPECT_EQ(g.state(), GameManager::State::Init);
  EXPECT_TRUE(FindObjectOfType<WallManager>()->PointerPathes.empty()); // the press drew nothing

  // A record whose result this build does not reach (as from another platform) says so.
  replay::Record other = rec;
  other.result = replay::Result::Win;
  other.platform = "web";
  rep.Play(other);
  g.engine->RunUntil([&] { return rep.phase() == Replays::Phase::Finished; }, 60 * 90);
  EXPECT_TRUE(rep.differs());
  g.engine->RunFrames(2);
  EXPECT_EQ(controls->caption()->text(), ReplayControls::Caption());
  EXPECT_NE(ReplayControls::Caption().find("This replay lost the stage"), std::string::npos) << ReplayControls::Caption();
  EXPECT_NE(ReplayControls::Caption().find("but the play it records won it"), std::string::npos);
  EXPECT_NE(ReplayControls::Caption().find("web"), std::string::npos);
}

// Watching a play again is no try: a replayed win clears nothing and earns no stars, and a
// replayed loss is no loss towards the hint.
TEST(ReplayButtons, WatchingAgainEarnsNothingAndCountsNoLoss) {
  app::RegisterAllTypes();
  replay::Record win;
  {
    Game w(3);
    w.Draw(StrokeOf(3, Stroke::Solution));
    ASSERT_EQ(w.state(), GameManager::State::Win);
    win = *Replays::Get().last();
  }
  Game g(3);
  g.Draw(StrokeOf(3, Stroke::Tap));
  ASSERT_EQ(g.state(), GameManager::State::Lose);
  g.engine->RunFrames(2);
  Ref<HintButton> hint = FindObjectOfType<HintButton>();
  ASSERT_TRUE(hint);
  ASSERT_EQ(hint->losses(), 1);
  Replays& rep = Replays::Get();
  for (const replay::Record& r : {*rep.last(), win}) {
    rep.Play(r);
    g.engine->RunUntil([&] { return rep.phase() == Replays::Phase::Finished; }, 60 * 90);
    ASSERT_EQ(rep.phase(), Replays::Phase::Finished);
    EXPECT_EQ(rep.reached(), r.result);
    g.engine->RunFrames(3);
    EXPECT_EQ(hint->losses(), 1);
    EXPECT_EQ(Progress::HighestCleared(), 0);
    EXPECT_EQ(Progress::BestStars(3), 0);
  }
}

// The plays are kept in the data folder, bounded, and a replay is not kept as a play.
TEST(ReplayButtons, PlaysAreKeptInTheDataFolder) {
  app::RegisterAllTypes();
  Game g(1);
  Replays& rep = Replays::Get();
  rep.keepHeadlessOnDisk = true;
  Ref<StageChanger> changer = FindObjectOfType<StageChanger>();
  for (int i = 0; i < 7; ++i) {
    g.Draw(StrokeOf(1, Stroke::Tap));
    const int loads = changer->loadCount();
    changer->OnRestartStage();
    g.engine->RunUntil([&] { return changer->loadCount() > loads && !changer->isLoading(); }, 300);
    g.engine->RunUntil(app::StrokesAccepted, 120);
  }
  rep.Play(*rep.last());
  g.engine->RunUntil([&] { return rep.phase() == Replays::Phase::Finished; }, 60 * 90);
  const std::string file = (std::filesystem::path(Prefs::filePath()).parent_path() / "replays.txt").string();
  replay::History h(file);
  EXPECT_TRUE(h.Load().empty());
  EXPECT_EQ(h.ForStage(1).size(), replay::History::kPerStage);
}

namespace {
using testing_support::Ran;
Ran RunProgram(const std::string& args) {
  return testing_support::RunCommand(std::string(WALLBREAK_PROGRAM) + " " + args);
}
} // namespace

TEST(ReplayRun, HeadlessPrintsWhatItReachesAndRefusesBadLinks) {
  app::RegisterAllTypes();
  replay::Record rec;
  {
    Game g(2);
    g.Draw(StrokeOf(2, Stroke::Tap));
    rec = *Replays::Get().last();
  }
  const std::string link = replay::EncodeLink(rec);
  Ran same = RunProgram("--replay '" + link + "' --headless");
  EXPECT_EQ(same.code, 0) << same.out;
  EXPECT_NE(same.out.find("replay of stage2"), std::string::npos) << same.out;
  EXPECT_NE(same.out.find("the same as recorded"), std::string::npos) << same.out;

  // A share text in a file: its link is found and played.
  const std::string file = ::testing::TempDir() + "/replay-share.txt";
  std::ofstream(file) << ReplayControls::ShareText(rec) << "\t" << link << "\n";
  Ran fromFile = RunProgram("--replay " + file + " --headless");
  EXPECT_EQ(fromFile.code, 0) << fromFile.out;

  replay::Record other = rec;
  other.result = replay::Result::Win;
  Ran differs = RunProgram("--replay '" + replay::EncodeLink(other) + "' --headless");
  EXPECT_EQ(differs.code, 1);
  EXPECT_NE(differs.out.find("differs from the recorded play"), std::string::npos) << differs.out;

  struct Bad {
    std::string arg, says;
  } bad[] = {
      {"'" + link.substr(0, link.size() - 12) + "'", "wallbreak: --replay: replay link: 10 fields"},
      {"'" + link + "0'", "damaged or cut short"},
      {"/nonexistent/replay.txt", "/nonexistent/replay.txt: not a replay link, and no file to read"},
      {"'wallbreak://replay/" + std::string(80000, '1') + "'", "more than 70000"},
  };
  for (const Bad& b : bad) {
    Ran r = RunProgram("--replay " + b.arg + " --headless");
    EXPECT_EQ(r.code, 2) << b.arg.substr(0, 80);
    EXPECT_NE(r.out.find(b.says), std::string::npos) << r.out;
  }
  replay::Record missing = rec;
  missing.stage = 9999;
  Ran r = RunProgram("--replay '" + replay::EncodeLink(missing) + "' --headless");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("of stage 9999, which this build's stage list does not have"), std::string::npos) << r.out;
}

namespace {
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width - 0.5f && b.x < a.x + a.width - 0.5f && a.y < b.y + b.height - 0.5f &&
         b.y < a.y + a.height - 0.5f;
}
bool Inside(const Rect& r, const Rect& outer) {
  return r.x >= outer.x - 0.5f && r.y >= outer.y - 0.5f && r.x + r.width <= outer.x + outer.width + 0.5f &&
         r.y + r.height <= outer.y + outer.height + 0.5f;
}
Rect ScreenRectOf(const Component& c) { return ui_build::ScreenRect(dynamic_cast<const RectTransform&>(c.transform())); }
} // namespace

// On screens of several shapes, after a win (Next Stage shown) and after a loss, and with a
// replay's caption: the buttons in the safe area, off the board, clear of Next Stage and of each
// other.
TEST(ReplayButtons, KeepOffTheBoardAndNextStageOnEveryScreen) {
  app::RegisterAllTypes();
  struct Shape {
    int w, h;
  } shapes[] = {{540, 960}, {1080, 2340}, {2340, 1080}, {1536, 2048}, {960, 540}};
  for (const Shape& s : shapes) {
    Screen::SetSize(s.w, s.h);
    Game g(1);
    const std::string where = std::to_string(s.w) + "x" + std::to_string(s.h);
    for (Stroke stroke : {Stroke::Solution, Stroke::Tap}) {
      g.Draw(StrokeOf(1, stroke));
      g.engine->RunFrames(3);
      Ref<ReplayControls> c = FindObjectOfType<ReplayControls>();
      ASSERT_TRUE(c->offered()) << where;
      const Rect board = ClearOfBoard::BoardOnScreen(), safe = Screen::safeArea();
      std::vector<std::pair<std::string, Rect>> shown = {{"Replay", ScreenRectOf(*c->replayButton())},
                                                         {"Fast", ScreenRectOf(*c->fastButton())},
                                                         {"Share", ScreenRectOf(*c->shareButton())}};
      if (stroke == Stroke::Solution) {
        // A replay of the win: its caption too.
        c->PressReplay(c->FastSpeed);
        g.engine->RunUntil([] { return Replays::Get().phase() == Replays::Phase::Finished; }, 60 * 90);
        EXPECT_EQ(Replays::Get().reached(), replay::Result::Win) << where << ": the win replayed at x3";
        EXPECT_EQ(Replays::Get().reachedFrame(), Replays::Get().playing().resultFrame) << where;
        g.engine->RunFrames(3);
        shown = {{"Replay", ScreenRectOf(*c->replayButton())},
                 {"Fast", ScreenRectOf(*c->fastButton())},
                 {"Share", ScreenRectOf(*c->shareButton())},
                 {"the caption", ScreenRectOf(*c->caption())}};
        shown.emplace_back("Next Stage", ScreenRectOf(*FindObjectOfType<ShowNextStage>()->ButtonNextStage));
      }
      for (size_t i = 0; i < shown.size(); ++i) {
        const auto& [name, r] = shown[i];
        EXPECT_TRUE(Inside(r, safe)) << where << ": " << name << " on screen";
        if (name != "the caption") {
          EXPECT_FALSE(Overlap(r, board)) << where << ": " << name << " over the board";
        }
        for (size_t j = 0; j < i; ++j)
          EXPECT_FALSE(Overlap(r, shown[j].second)) << where << ": " << name << " over " << shown[j].first;
      }
      const int loads = FindObjectOfType<StageChanger>()->loadCount();
      FindObjectOfType<StageChanger>()->OnRestartStage();
      g.engine->RunUntil([&] { return FindObjectOfType<StageChanger>()->loadCount() > loads; }, 300);
      g.engine->RunUntil(app::StrokesAccepted, 120);
    }
  }
  Screen::SetSize(540, 960);
}
