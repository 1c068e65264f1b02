// Stars for a clear: the rule, the figures read from a stage's info file, the best kept in the
// stored preferences across restarts (and progress saved before stars existed), the banner
// lighting them one by one, the stage select showing the best.
#include "game/Stars.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "app/StageInfo.hpp"
#include "engine/audio/Audio.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/input/EventSystem.hpp"
#include "game/Progress.hpp"
#include "game/StageSelect.hpp"
#include "tests/common/ScratchAssets.hpp"
#include "tests/game/FinishSupport.hpp"

using namespace eng;

namespace {

struct RuleCase {
  const char* what;
  stars::Rule rule;
  float length;
  int stars;
};

stars::Rule R(float shortest, float budget, float margin = stars::kThreeMargin, float share = stars::kTwoBudgetShare) {
  stars::Rule r;
  r.shortestWin = shortest;
  r.budget = budget;
  r.threeMargin = margin;
  r.twoShare = share;
  return r;
}

TEST(StarRule, LengthsAgainstTheThresholds) {
  const RuleCase cases[] = {
      // Rated, with a budget of 20: three up to 10 x 1.2, two up to 20 x 0.9.
      {"the shortest win itself", R(10, 20), 10, 3},
      {"shorter than the shortest found", R(10, 20), 7, 3},
      {"at the margin", R(10, 20), 12, 3},
      {"just past the margin", R(10, 20), 12.01f, 2},
      {"at the budget share", R(10, 20), 18, 2},
      {"past the budget share", R(10, 20), 18.01f, 1},
      {"the whole budget", R(10, 20), 20, 1},
      // The stage's own thresholds.
      {"a wider margin", R(10, 20, 0.3f), 13, 3},
      {"a wider margin, past it", R(10, 20, 0.3f), 13.01f, 2},
      {"a small share", R(10, 20, 0.2f, 0.8f), 16, 2},
      {"a small share, past it", R(10, 20, 0.2f, 0.8f), 16.01f, 1},
      {"no margin", R(10, 20, 0), 10.01f, 2},
      // The bands keep their order: three stars stop halfway to the two-star limit (here 18)...
      {"a very wide margin stops halfway", R(10, 20, 0.9f), 14, 3},
      {"a very wide margin, past halfway", R(10, 20, 0.9f), 14.01f, 2},
      // ...and two stars reach halfway to the budget (here 15), however small the share.
      {"a very small share reaches halfway", R(10, 20, 0.2f, 0.5f), 15, 2},
      {"a very small share, past halfway", R(10, 20, 0.2f, 0.5f), 15.01f, 1},
      // A budget a little over the shortest win (a stage not rated yet, its solution the
      // reference): three bands all the same, two at 19, three at 18.5.
      {"a tight budget, three", R(18, 20), 18.5f, 3},
      {"a tight budget, two", R(18, 20), 19, 2},
      {"a tight budget, one", R(18, 20), 19.5f, 1},
      // No budget: two stars up to twice the reference.
      {"no budget, in the margin", R(10, 0), 12, 3},
      {"no budget, twice the shortest", R(10, 0), 20, 2},
      {"no budget, past twice", R(10, 0), 20.5f, 1},
      // No reference at all (not rated, no solution): three up to half the budget.
      {"no reference, half the budget", R(0, 20), 10, 3},
      {"no reference, over half", R(0, 20), 10.5f, 2},
      {"no reference, over the share", R(0, 20), 19, 1},
      {"neither: any clear", R(0, 0), 1e6f, 3},
  };
  for (const RuleCase& c : cases) EXPECT_EQ(stars::Earned(c.length, c.rule), c.stars) << c.what;
  EXPECT_EQ(R(0, 0).twoUpTo(), std::numeric_limits<float>::infinity());
}

// A stage's figures from an assets folder of its own.
class StarFigures : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    std::filesystem::create_directories(assets.path() / "scenes");
    std::ofstream(assets.path() / "project.json") << R"({"scenes": ["MainScene", "stage1", "stage2", "stage3"]})";
    testing_support::EngineOptions o;
    o.assetsDir = assets.path().string();
    RestartEngine(o);
  }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(assets.path() / rel) << text; }
  std::string Read(const std::string& rel) {
    std::ifstream in(assets.path() / rel);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  testing_support::TempDir assets;
};

TEST_F(StarFigures, InfoFileFiguresTheSolutionAsAFallbackAndBadFieldsNamed) {
  // A solution 8 long: points 0.5 apart are thinned to the wall manager's 1, as the game draws it.
  Write("scenes/stage1.solution.json", R"({"points": [[0,0,0],[0.5,0,0],[1,0,0],[4,0,0],[8,0,0]]})");
  Write("scenes/stage2.solution.json", R"({"points": [[0,0,0],[8,0,0]]})");

  // Not rated: the solution is the reference.
  stars::Rule r = stars::RuleOf(1, 0);
  EXPECT_FLOAT_EQ(r.shortestWin, 8);
  EXPECT_FLOAT_EQ(r.threeMargin, stars::kThreeMargin);
  // Cut to the budget, as the wall would be.
  EXPECT_FLOAT_EQ(stars::RuleOf(1, 5).shortestWin, 4);

  // Rated: the search's figure, and the stage's own thresholds.
  Write("scenes/stage1.info.json", R"({"name": "A", "shortestWin": 6.5, "starMargin": 0.3, "starBudgetShare": 0.7})");
  r = stars::RuleOf(1, 10);
  EXPECT_FLOAT_EQ(r.shortestWin, 6.5f);
  EXPECT_FLOAT_EQ(r.threeMargin, 0.3f);
  EXPECT_FLOAT_EQ(r.twoShare, 0.7f);
  EXPECT_FLOAT_EQ(r.budget, 10);
  // A figure longer than the stored solution (rated before the stage changed): the solution.
  Write("scenes/stage2.info.json", R"({"name": "B", "shortestWin": 30})");
  EXPECT_FLOAT_EQ(stars::RuleOf(2, 0).shortestWin, 8);
  // Nothing at all: no reference.
  EXPECT_FLOAT_EQ(stars::RuleOf(3, 0).shortestWin, 0);
  EXPECT_TRUE(log->errorLines().empty());

  // Fields of the wrong kind or range: each named with its file, and its default used.
  Write("scenes/stage1.info.json", R"({"name": "A", "shortestWin": "short", "starMargin": -1, "starBudgetShare": 1.5})");
  r = stars::RuleOf(1, 10);
  EXPECT_FLOAT_EQ(r.shortestWin, 8);
  EXPECT_FLOAT_EQ(r.threeMargin, stars::kThreeMargin);
  EXPECT_FLOAT_EQ(r.twoShare, stars::kTwoBudgetShare);
  ASSERT_EQ(log->errorLines().size(), 3u);
  for (const char* field : {"shortestWin", "starMargin", "starBudgetShare"}) {
    bool named = false;
    for (const std::string& e : log->errorLines())
      named = named || (e.find("scenes/stage1.info.json") != std::string::npos && e.find(field) != std::string::npos);
    EXPECT_TRUE(named) << field;
  }
}

TEST_F(StarFigures, TheRatingWritesTheShortestWinKeepingTheOtherFields) {
  Write("scenes/stage1.info.json", R"({"name": "First Wall", "idea": "one line", "shortestWin": 9})");
  std::string error;
  ASSERT_TRUE(app::WriteShortestWin(1, 5.4321f, &error)) << error;
  EXPECT_EQ(Read("scenes/stage1.info.json"), "{\"name\": \"First Wall\", \"idea\": \"one line\", \"shortestWin\": 5.43}\n");
  EXPECT_FLOAT_EQ(stars::RuleOf(1, 0).shortestWin, 5.43f) << "the game reads what the rating wrote";
  // A stage without an info file gets one; its name stays the fallback.
  ASSERT_TRUE(app::WriteShortestWin(2, 7, &error)) << error;
  EXPECT_EQ(Read("scenes/stage2.info.json"), "{\"name\": \"Stage 2\", \"shortestWin\": 7.0}\n");
  // A broken file is left alone, and the error names it.
  Write("scenes/stage3.info.json", "{\"name\": ");
  EXPECT_FALSE(app::WriteShortestWin(3, 7, &error));
  EXPECT_NE(error.find("stage3.info.json"), std::string::npos) << error;
  EXPECT_EQ(Read("scenes/stage3.info.json"), "{\"name\": ");
  EXPECT_FALSE(app::WriteShortestWin(1, 0, &error)) << "no win, no figure";

  // The figure a rating entry holds: the search's or the plays', the shorter.
  EXPECT_FLOAT_EQ(app::ShortestWinOf({{"shortestWin", 9.5}, {"search", {{"shortestLength", 7.25}}}}), 7.25f);
  EXPECT_FLOAT_EQ(app::ShortestWinOf({{"shortestWin", 6}, {"search", {{"shortestLength", 0}}}}), 6);
  EXPECT_FLOAT_EQ(app::ShortestWinOf({{"stage", 4}}), 0);
}

// Plays on the real game, with info files of stages 1 and 3 that hold no rated shortest win (the
// stored solution is the reference, whatever the shipped files say). Stage 1 has no budget and
// its solution is 6 long: three stars up to 7.2, two up to 12.
class StarsPlay : public GameFixture {
protected:
  testing_support::EngineOptions Options() override {
    assets_.SetInfo(1);
    assets_.SetInfo(3);
    testing_support::EngineOptions o;
    o.assetsDir = assets_.dir();
    return o;
  }
  testing_support::ScratchAssets assets_;
  // A winning wall on stage 1 of `length`: the solution's line widened, then a tail up the side.
  GameManager::State PlayStage1(float length) {
    Settle();
    // Points a little over the wall manager's MinInterval (1) apart, so that it keeps each.
    auto along = [](std::vector<Vector3>& out, Vector3 from, Vector3 to) {
      const int n = std::max(1, static_cast<int>(std::floor(glm::length(to - from) / 1.02f)));
      for (int i = out.empty() ? 0 : 1; i <= n; ++i) out.push_back(from + (to - from) * (static_cast<float>(i) / n));
    };
    std::vector<Vector3> pts;
    const float half = std::min(length, 10.0f) / 2;
    along(pts, {-half, 0, 0}, {half, 0, 0});
    if (length > 2 * half) along(pts, {half, 0, 0}, {half, 0, length - 2 * half});
    EXPECT_NEAR(stars::PathLength(pts), length, 1e-3f);
    ScriptedPointerInput::Get().StrokeWorld(0, pts, 0, 2);
    RunUntil([&] { return State() == GameManager::State::Win || State() == GameManager::State::Lose; }, 60 * 60);
    return State();
  }
  // A straight wall on stage `stage` from (x0, z) to (x1, z), points a little over 1 apart.
  GameManager::State PlayLine(float x0, float x1, float z) {
    Settle();
    std::vector<Vector3> pts;
    const int n = std::max(1, static_cast<int>(std::floor((x1 - x0) / 1.02f)));
    for (int i = 0; i <= n; ++i) pts.emplace_back(x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(n), 0, z);
    ScriptedPointerInput::Get().StrokeWorld(0, pts, 0, 2);
    RunUntil([&] { return State() == GameManager::State::Win || State() == GameManager::State::Lose; }, 60 * 60);
    return State();
  }
  Ref<ClearStars> Banner() { return FindObjectOfType<ClearStars>(); }
  Ref<StageSelect> Select() { return FindObjectOfType<StageSelect>(); }
  const StageSelect::Tile& Tile(int stage) {
    Select()->Open();
    Step(1);
    for (const auto& t : Select()->tiles())
      if (t.stage == stage) return t;
    static StageSelect::Tile none;
    ADD_FAILURE() << "no tile for stage " << stage;
    return none;
  }
  int StarSounds() {
    int n = 0;
    for (const std::string& s : AudioSystem::Get().requestedNames()) n += s.rfind("star", 0) == 0;
    return n;
  }
};

TEST_F(StarsPlay, TheBannerLightsTheEarnedStarsOneAfterAnotherWithASoundEach) {
  StartGame();
  ASSERT_TRUE(WaitStage(1));
  AudioSystem::Get().ClearRequests();
  ASSERT_EQ(Play(1), GameManager::State::Win);
  Ref<ClearStars> banner = Banner();
  EXPECT_EQ(banner->earned(), 3) << "the stored solution is the stage's reference";
  ASSERT_EQ(banner->labels().size(), 3u);
  // One after another: none at first, then each in its turn with its own sound.
  std::vector<int> litAt;
  for (int frame = 0; frame < 150 && banner->lit() < 3; ++frame) {
    const int before = banner->lit();
    Step(1);
    if (banner->lit() != before) {
      EXPECT_EQ(banner->lit(), before + 1) << "one star at a time";
      litAt.push_back(frame);
    }
  }
  ASSERT_EQ(litAt.size(), 3u);
  EXPECT_GT(litAt[0], 10) << "the first after the banner has popped in";
  EXPECT_GT(litAt[1] - litAt[0], 10);
  EXPECT_GT(litAt[2] - litAt[1], 10);
  std::vector<std::string> stars;
  for (const std::string& s : AudioSystem::Get().requestedNames())
    if (s.rfind("star", 0) == 0) stars.push_back(s);
  EXPECT_EQ(stars, (std::vector<std::string>{"star1", "star2", "star3"}));
  for (const auto& l : banner->labels()) EXPECT_EQ(l->color(), ClearStars::Bright());
  EXPECT_TRUE(log->Contains("Stars: 3 for a wall of 6"));

  // A one-star clear: one lights, two stay dim, one sound.
  Changer()->OnRestartStage();
  ASSERT_TRUE(WaitStage(1));
  AudioSystem::Get().ClearRequests();
  ASSERT_EQ(PlayStage1(14), GameManager::State::Win);
  Step(150);
  EXPECT_EQ(Banner()->earned(), 1);
  EXPECT_EQ(Banner()->lit(), 1);
  ASSERT_EQ(Banner()->labels().size(), 3u);
  EXPECT_EQ(Banner()->labels()[0]->color(), ClearStars::Bright());
  EXPECT_EQ(Banner()->labels()[1]->color(), ClearStars::Dim());
  EXPECT_EQ(Banner()->labels()[2]->color(), ClearStars::Dim());
  EXPECT_EQ(StarSounds(), 1);
  EXPECT_EQ(log->errorLines().size(), 0u) << log->errorLines()[0];
}

TEST_F(StarsPlay, OnAStageWithABudgetTheBandsFollowTheBudget) {
  // Stage 3: a budget of 3.9 over a solution of 3 (the reference, not rated): three stars up to
  // 3.225, two up to 3.51, one up to the budget.
  struct Case {
    float x0, x1;
    int stars;
  };
  const Case cases[] = {{-0.5f, 2.5f, 3}, {-1.0f, 2.5f, 2}, {-1.2f, 2.6f, 1}};
  Prefs::SetInt(Progress::kHighestClearedKey, 2);
  StartGame();
  for (const Case& c : cases) {
    ASSERT_TRUE(WaitStage(3));
    ASSERT_EQ(PlayLine(c.x0, c.x1, 3.5f), GameManager::State::Win) << c.x1 - c.x0;
    EXPECT_EQ(Banner()->earned(), c.stars) << "a wall of " << c.x1 - c.x0;
    Changer()->OnRestartStage();
  }
  EXPECT_EQ(Progress::BestStars(3), 3);
}

TEST_F(StarsPlay, TheBestIsKeptAcrossARestartAndNeverLowered) {
  StartGame();
  ASSERT_TRUE(WaitStage(1));
  ASSERT_EQ(PlayStage1(9), GameManager::State::Win);
  Step(1);
  EXPECT_EQ(Progress::BestStars(1), 2);
  EXPECT_EQ(Progress::BestStars(2), 0);

  // A new engine reading the same data folder.
  RestartEngine(Options());
  StartGame();
  ASSERT_TRUE(WaitStage(2));
  EXPECT_EQ(Progress::BestStars(1), 2);
  EXPECT_EQ(Tile(1).stars, 2);
  EXPECT_EQ(Tile(2).state, Progress::StageState::Open);
  Select()->Close();
  Changer()->OpenStage(1);
  ASSERT_TRUE(WaitStage(1));
  ASSERT_EQ(Play(1), GameManager::State::Win);
  Step(1);
  EXPECT_EQ(Progress::BestStars(1), 3);
  Changer()->OnRestartStage();
  ASSERT_TRUE(WaitStage(1));
  ASSERT_EQ(PlayStage1(14), GameManager::State::Win);
  Step(1);
  EXPECT_EQ(Progress::BestStars(1), 3) << "a one-star clear keeps the best";

  RestartEngine(Options());
  StartGame();
  ASSERT_TRUE(WaitStage(2));
  EXPECT_EQ(Progress::BestStars(1), 3);
  const StageSelect::Tile& t = Tile(1);
  EXPECT_EQ(t.stars, 3);
  // The tile's row: three stars, all bright.
  auto labels = t.button->gameObject().GetComponentsInChildren<Text>();
  int bright = 0, dim = 0;
  for (const auto& l : labels)
    if (l->text() == "\xE2\x98\x85") (l->color() == ClearStars::Bright() ? bright : dim)++;
  EXPECT_EQ(bright, 3);
  EXPECT_EQ(dim, 0);
}

TEST_F(StarsPlay, ProgressSavedBeforeStarsExistedIsReadAndGainsStars) {
  // The file an earlier version wrote: the record and the sound switch, no stars.
  std::filesystem::create_directories(std::filesystem::path(Prefs::filePath()).parent_path());
  {
    std::ofstream old(Prefs::filePath());
    old << R"({
 "progress.highestCleared": {"t": "i", "v": 2},
 "sound.muted": {"t": "i", "v": 0}
})";
    ASSERT_TRUE(old.good()) << Prefs::filePath();
  }
  Prefs::Reload();
  StartGame();
  ASSERT_TRUE(WaitStage(3)) << "the old record holds";
  EXPECT_EQ(Progress::HighestCleared(), 2);
  EXPECT_EQ(Progress::BestStars(1), 0);
  const StageSelect::Tile& t = Tile(1);
  EXPECT_EQ(t.state, Progress::StageState::Cleared);
  EXPECT_EQ(t.stars, 0);
  int dim = 0;
  for (const auto& l : t.button->gameObject().GetComponentsInChildren<Text>())
    if (l->text() == "\xE2\x98\x85") dim += l->color() == ClearStars::Dim();
  EXPECT_EQ(dim, 3) << "three stars still to earn";
  Select()->Close();
  EXPECT_EQ(log->errorLines().size(), 0u);

  // A clear of an old stage adds its stars beside the old entries.
  Changer()->OpenStage(1);
  ASSERT_TRUE(WaitStage(1));
  ASSERT_EQ(Play(1), GameManager::State::Win);
  Step(1);
  RestartEngine(Options());
  EXPECT_EQ(Progress::HighestCleared(), 2);
  EXPECT_EQ(Progress::BestStars(1), 3);
  EXPECT_EQ(Prefs::GetInt("sound.muted", -1), 0);
}

} // namespace
