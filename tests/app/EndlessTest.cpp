// Endless stages: the generator's layouts and files, the certification's verdicts on small
// fixtures, and the shipped pack (a sample here; every stage with WALLBREAK_ENDLESS_ALL=1).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Certify.hpp"
#include "app/Generate.hpp"
#include "app/StageScene.hpp"
#include "app/RatingFamilies.hpp"
#include "app/Runner.hpp"
#include "engine/core/Assets.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Reads the file byte for byte. One that cannot be opened gives an empty string, so a non-empty
// file without its twin shows up as a difference, and the JSON readers throw on it.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(EndlessGenerator, ASeedGivesTheSameLayoutAndAnotherSeedAnother) {
  for (uint32_t seed : {1u, 7u, 123456u}) {
    const std::string a = app::SceneText(app::StageScene(app::GenerateLayout(seed)));
    EXPECT_EQ(a, app::SceneText(app::StageScene(app::GenerateLayout(seed)))) << seed;
    EXPECT_NE(a, app::SceneText(app::StageScene(app::GenerateLayout(seed + 1)))) << seed;
  }
}

TEST(EndlessGenerator, TheCommandWritesTheSameBytesForTheSameSeeds) {
  const fs::path dir = fs::temp_directory_path() / ("endless-gen-" + std::to_string(::getpid()));
  const std::string cmd = std::string(WALLBREAK_PROGRAM) + " --generate --no-certify --seed 40 --count 3 --dir ";
  for (const char* run : {"a", "b"})
    ASSERT_EQ(std::system((cmd + (dir / run).string() + " > /dev/null").c_str()), 0);
  int files = 0;
  // Walks folder a only, each file against its namesake in b. The count after the loop is what
  // fails the test when nothing was written, since an empty folder would give no mismatch.
  for (auto& e : fs::directory_iterator(dir / "a")) {
    ++files;
    EXPECT_EQ(Slurp(e.path()), Slurp(dir / "b" / e.path().filename())) << e.path().filename();
  }
  EXPECT_EQ(files, 3);
  fs::remove_all(dir);
}

TEST(EndlessGenerator, LayoutsKeepTheRulesUseNothingTaughtLaterAndReadBackFromTheirScene) {
  const auto& order = app::ElementOrder();
  ASSERT_EQ(order.size(), app::ElementNames().size());
  EXPECT_EQ(order.front(), "walker");
  for (uint32_t seed = 0; seed < 60; ++seed) {
    // The elements take turns as the newest allowed: seed 0 allows only the first in the order,
    // seed 1 the first two, and after the last it starts over.
    const int newest = static_cast<int>(seed % order.size());
    app::Layout l = app::GenerateLayout(seed, newest);
    // Set by hand, so that the last check shows this value surviving the trip through the scene
    // text.
    l.budget = 9.5f;
    EXPECT_EQ(app::LayoutProblems(l), std::vector<std::string>{}) << "seed " << seed;
    const auto elements = l.Elements();
    for (auto& e : elements) {
      // An element missing from the order gets the index order.size(), which is above any newest,
      // so it fails here too.
      const auto at = std::find(order.begin(), order.end(), e) - order.begin();
      EXPECT_LE(at, newest) << "seed " << seed << " uses " << e;
    }
    if (newest > 0) {
      EXPECT_NE(std::find(elements.begin(), elements.end(), order[static_cast<size_t>(newest)]), elements.end())
          << "seed " << seed << " lacks its newest element " << order[static_cast<size_t>(newest)];
    }
    // The scene holds the whole layout.
    const app::Layout back = app::LayoutOfScene(nlohmann::json::parse(app::SceneText(app::StageScene(l))));
    EXPECT_EQ(back.Elements(), elements);
    ASSERT_EQ(back.walkers.size(), l.walkers.size());
    // Stops here on a mismatch, because the loop below indexes back.vases by the size of l.vases.
    ASSERT_EQ(back.vases.size(), l.vases.size());
    for (size_t i = 0; i < l.vases.size(); ++i) EXPECT_EQ(back.vases[i].move, l.vases[i].move);
    EXPECT_EQ(back.gates.size(), l.gates.size());
    EXPECT_FLOAT_EQ(back.budget, 9.5f);
  }
}

// The small layout that the rule and certification tests share: a walker at x 0, z -4 with speed
// 8, one vase straight ahead at z 5, and a second off to the side at x -5, z 11. It must break no
// rule itself, since the cases below change one thing in it and expect that to be named.
app::Layout Duel() {
  app::Layout l;
  l.walkers.push_back({{0, -4}, 8, false});
  l.vases.push_back({{0, 5}, Vector2(0), 0});
  l.vases.push_back({{-5, 11}, Vector2(0), 0});
  return l;
}

TEST(EndlessGenerator, EachBrokenRuleIsNamed) {
  const struct {
    const char* what;
    void (*breakIt)(app::Layout&);
    const char* says;
  } cases[] = {
      {"no walker", [](app::Layout& l) { l.walkers.clear(); }, "no walker"},
      {"vase off the board", [](app::Layout& l) { l.vases[0].at = {5.8f, 0}; }, "off the board"},
      {"track off the board", [](app::Layout& l) { l.vases[0].move = {0, 8}; }, "moves off the board"},
      {"walker on a block", [](app::Layout& l) { l.blocks.push_back({{0, -4}, {2, 1}, 0}); }, "starts against a block"},
      {"vase in water", [](app::Layout& l) { l.water.push_back({{0, 5}, {3, 2}, 0}); }, "is against a water"},
      {"walkers touch", [](app::Layout& l) { l.walkers.push_back({{0.5f, -4}, 8, false}); }, "touch"},
      {"slow walker", [](app::Layout& l) { l.walkers[0].speed = 5; }, "no faster than 6"},
  };
  // Checked unbroken first, so that a problem found below comes from the case's own change.
  EXPECT_EQ(app::LayoutProblems(Duel()), std::vector<std::string>{});
  for (auto& c : cases) {
    app::Layout l = Duel();
    c.breakIt(l);
    const auto problems = app::LayoutProblems(l);
    ASSERT_FALSE(problems.empty()) << c.what;
    // Looks at the first problem only: a change that breaks more than one rule passes just when
    // the expected one is listed first.
    EXPECT_NE(problems.front().find(c.says), std::string::npos) << c.what << ": " << problems.front();
  }
}

class EndlessPlay : public ::testing::Test {
protected:
  void SetUp() override { app::RegisterAllTypes(); }
};

std::vector<Vector3> Line(float x0, float z0, float x1, float z1) {
  return app::OnGround(app::SamplePolyline({{x0, z0}, {x1, z1}}));
}

TEST_F(EndlessPlay, ACandidateACheapRecipeWinsIsRejected) {
  // One plain walker straight below a vase: a dash in front of it wins, so the stroke that
  // stops it is no puzzle.
  const std::vector<Vector3> solution = Line(-2, 0, 2, 0);
  const app::Certified c = app::Certify(Duel(), {}, &solution);
  EXPECT_FALSE(c.accepted);
  // The reason is checked along with the verdict, as a rejection on other grounds would also leave
  // accepted false.
  EXPECT_EQ(c.reason, "familyWins") << c.detail;
}

TEST_F(EndlessPlay, ACandidateWhoseSolutionFailsShiftedIsRejected) {
  // A dash across the walker's way that wins, and wins drawn half a unit to +x, but not to -x.
  const std::vector<Vector3> tight = Line(-0.9f, 0, 0.9f, 0);
  // Must win as drawn, or the rejection would prove nothing about shifting. The dash spans x -0.9
  // to 0.9 across the walker's line at x 0; moved half a unit to -x it spans -1.4 to 0.4, leaving
  // only 0.4 on the +x side.
  ASSERT_EQ(app::PlayScene(app::SceneText(app::StageScene(Duel())), tight).result, "Win");
  const app::Certified c = app::Certify(Duel(), {}, &tight);
  EXPECT_FALSE(c.accepted);
  EXPECT_EQ(c.reason, "shiftLoses") << c.detail;
  EXPECT_EQ(c.detail, "shifted -x");
}

// The shipped pack: its listing and the stages it names.
struct PackStage {
  // File name without its ending; .json, .info.json and .solution.json are added to it.
  std::string scene;
  fs::path dir;
};

// Lists the whole pack, or a sample spread evenly over it: for 200 stages the step is 20, giving
// 0, 20 and so on to 180, and 205 stages give eleven. Fewer than ten would make the step 0 and the
// loop endless, hence the floor of 1. Without a pack.json the list is empty, so callers assert its
// size.
std::vector<PackStage> PackStages(bool all) {
  const fs::path dir = Assets::PathOf("endless");
  std::ifstream in(dir / "pack.json");
  if (!in) return {};
  const nlohmann::json pack = nlohmann::json::parse(in);
  std::vector<PackStage> out;
  const size_t n = pack["stages"].size(), step = all ? 1 : std::max<size_t>(1, n / 10);
  for (size_t i = 0; i < n; i += step) out.push_back({pack["stages"][i]["scene"].get<std::string>(), dir});
  return out;
}

std::vector<Vector3> SolutionOf(const fs::path& file) {
  std::vector<Vector3> s;
  const nlohmann::json doc = nlohmann::json::parse(Slurp(file));
  for (auto& p : doc["points"]) s.emplace_back(p[0], p[1], p[2]);
  return s;
}

TEST_F(EndlessPlay, ACandidateThatPassesIsAccepted) {
  // The pack's first stage, certified again with its stored solution and budget.
  const std::vector<PackStage> pack = PackStages(false);
  ASSERT_FALSE(pack.empty()) << "no pack in " << Assets::PathOf("endless");
  const fs::path base = pack.front().dir / pack.front().scene;
  const app::Layout l = app::LayoutOfScene(nlohmann::json::parse(Slurp(base.string() + ".json")));
  const std::vector<Vector3> solution = SolutionOf(base.string() + ".solution.json");
  app::CertifyOptions o;
  const app::Certified c = app::Certify(l, o, &solution);
  EXPECT_TRUE(c.accepted) << c.reason << ": " << c.detail;
  EXPECT_FLOAT_EQ(c.layout.budget, l.budget);
  EXPECT_GT(c.difficulty, 0);
}

TEST_F(EndlessPlay, PackStagesKeepTheRulesWinWithTheirSolutionAlsoShiftedAndLoseWithATap) {
  // Only the variable's presence counts, so even an empty value selects the whole pack.
  const bool all = std::getenv("WALLBREAK_ENDLESS_ALL") != nullptr;
  const std::vector<PackStage> pack = PackStages(all);
  // Also catches a missing pack, whose empty list would skip the loop and pass.
  ASSERT_GE(pack.size(), all ? 200u : 10u);
  for (auto& s : pack) {
    const fs::path base = s.dir / s.scene;
    const std::string text = Slurp(base.string() + ".json");
    const app::Layout l = app::LayoutOfScene(nlohmann::json::parse(text));
    EXPECT_EQ(app::LayoutProblems(l), std::vector<std::string>{}) << s.scene;
    EXPECT_GT(l.budget, 0) << s.scene;
    const nlohmann::json info = nlohmann::json::parse(Slurp(base.string() + ".info.json"));
    EXPECT_EQ(info["elements"].get<std::vector<std::string>>(), l.Elements()) << s.scene;
    const std::vector<Vector3> solution = SolutionOf(base.string() + ".solution.json");
    ASSERT_FALSE(solution.empty()) << s.scene;
    // Holds for the shifted strokes too, as moving every point by the same amount leaves the
    // length alone.
    EXPECT_LE(app::StrokeLength(solution), l.budget) << s.scene;
    EXPECT_EQ(app::PlayScene(text, solution).result, "Win") << s.scene;
    for (Vector3 by : {Vector3(0.5f, 0, 0), Vector3(-0.5f, 0, 0), Vector3(0, 0, 0.5f), Vector3(0, 0, -0.5f)}) {
      std::vector<Vector3> moved = solution;
      for (auto& p : moved) p += by;
      EXPECT_EQ(app::PlayScene(text, moved).result, "Win") << s.scene << " shifted " << by.x << "," << by.z;
    }
    // A stroke of one point, where the solution begins: a stage that a mere tap wins would need no
    // drawing.
    EXPECT_EQ(app::PlayScene(text, {solution.front()}).result, "Lose") << s.scene;
  }
}

} // namespace
