// The rating run: the strokes of each family, the board it reads from a stage, plays through the
// real game flow, and the difficulty curve's rules.
#include "app/Rating.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <set>

#include "app/Autoplay.hpp"
#include "app/RatingCurve.hpp"
#include "app/RatingFamilies.hpp"
#include "app/Search.hpp"
#include "app/Runner.hpp"
#include "engine/core/Engine.hpp"

using namespace eng;

namespace {

app::Board Boxes(std::vector<app::Board::Piece> pieces) {
  app::Board b;
  b.pieces = std::move(pieces);
  return b;
}

const app::Board kBoard = Boxes({{-6, 6, -10, 12}});
const std::vector<Vector2> kTargets{{2, 5}, {-2, -8}, {0, 0}};

std::map<std::string, std::vector<app::StrokeCase>> ByFamily(const std::vector<app::StrokeCase>& all) {
  std::map<std::string, std::vector<app::StrokeCase>> out;
  for (auto& s : all) out[s.family].push_back(s);
  return out;
}

Vector2 Xz(Vector3 p) { return {p.x, p.z}; }

TEST(RatingStrokes, EveryStrokeIsAFingerPathOnTheGroundPlane) {
  // Samples no further apart than a finger's, at y 0, at least two per stroke.
  for (bool quick : {false, true})
    for (auto& s : app::RatingStrokes(kBoard, kTargets, 7, quick)) {
      ASSERT_GE(s.points.size(), 2u) << s.name;
      for (size_t i = 0; i < s.points.size(); ++i) {
        EXPECT_EQ(s.points[i].y, 0) << s.name;
        if (i) {
          ASSERT_LE(glm::length(s.points[i] - s.points[i - 1]), app::kStrokeStep + 1e-4f) << s.name << " at " << i;
        }
      }
    }
}

TEST(RatingStrokes, LinesCrossTheGroundEdgeToEdgeAtTwelveAnglesAndEveryUnit) {
  auto lines = ByFamily(app::RatingStrokes(kBoard, kTargets, 7, false))["line"];
  std::map<int, int> perAngle;
  for (auto& l : lines) {
    int deg = 0, offset = 0;
    ASSERT_EQ(std::sscanf(l.name.c_str(), "line %ddeg %d", &deg, &offset), 2) << l.name;
    ++perAngle[deg];
    for (auto& p : l.points) ASSERT_TRUE(kBoard.Contains(Xz(p))) << l.name;
    // Both ends within a sampling step of the board's edge.
    for (Vector3 end : {l.points.front(), l.points.back()}) {
      float toEdge = std::min({end.x + 6, 6 - end.x, end.z + 10, 12 - end.z});
      EXPECT_LT(toEdge, app::kStrokeStep) << l.name;
    }
  }
  EXPECT_EQ(perAngle.size(), 12u);
  // Across the 12 x 22 board: 0 deg runs along x, so offsets -10..10 in z; 90 deg: -5..5 in x.
  EXPECT_EQ(perAngle[0], 21);
  EXPECT_EQ(perAngle[90], 11);
}

TEST(RatingStrokes, LinesOnAnLShapedBoardKeepToTheGround) {
  const app::Board l = Boxes({{-5, 5, -2, 2}, {1, 5, 2, 10}});
  auto lines = ByFamily(app::RatingStrokes(l, {{3, 6}}, 7, false))["line"];
  ASSERT_FALSE(lines.empty());
  bool crossesTheCorner = false;
  for (auto& s : lines) {
    for (auto& p : s.points) ASSERT_TRUE(l.Contains(Xz(p))) << s.name;
    crossesTheCorner |= s.name == "line 90deg -3"; // x = 3: from z -2 up to 10 through both pieces
  }
  EXPECT_TRUE(crossesTheCorner);
  // At x = -3 (offset +3 from the extent's middle) only the lower piece: 4 units long, not 12.
  for (auto& s : lines)
    if (s.name == "line 90deg +3") {
      EXPECT_NEAR(glm::length(s.points.back() - s.points.front()), 4, 0.2f);
    }
}

TEST(RatingStrokes, ShapesGoAroundTheirTargets) {
  auto f = ByFamily(app::RatingStrokes(kBoard, kTargets, 7, false));
  // Three targets: 3 singles, 3 pairs, 1 group of all; three radii each; rectangles at two
  // margins, U shapes at two margins and four openings.
  EXPECT_EQ(f["circle1"].size(), 9u);
  EXPECT_EQ(f["circle2"].size(), 9u);
  EXPECT_EQ(f["circleAll"].size(), 3u);
  EXPECT_EQ(f["rect"].size(), 14u);
  EXPECT_EQ(f["u"].size(), 56u);
  EXPECT_EQ(f["zigzag"].size(), 6u);
  EXPECT_EQ(f["random"].size(), 200u);
  // Closed shapes come back past their start; the target is inside, off the wall.
  for (auto* fam : {&f["circle1"], &f["rect"]})
    for (auto& s : *fam) {
      // A member of the group: the first target named, or the third for "all".
      Vector2 t = kTargets[s.name.find("T1") != std::string::npos ? 0 : s.name.find("T2") != std::string::npos ? 1 : 2];
      float nearest = 1e9f;
      for (auto& p : s.points) nearest = std::min(nearest, glm::length(Xz(p) - t));
      EXPECT_GE(nearest, 1.49f) << s.name;
      float closing = 1e9f;
      for (size_t i = s.points.size() / 2; i < s.points.size(); ++i)
        closing = std::min(closing, glm::length(s.points[i] - s.points.front()));
      EXPECT_LT(closing, app::kStrokeStep) << s.name << " does not come back to its start";
    }
  // A U shape's two ends are its open side's corners: one margin-wide side apart, no wall between.
  for (auto& s : f["u"]) EXPECT_GT(glm::length(s.points.back() - s.points.front()), 2.9f) << s.name;
}

TEST(RatingStrokes, GroupsFollowTheNumberOfTargets) {
  auto one = ByFamily(app::RatingStrokes(kBoard, {{0, 0}}, 7, false));
  EXPECT_EQ(one["circle1"].size(), 3u);
  EXPECT_EQ(one.count("circle2"), 0u);
  EXPECT_EQ(one.count("circleAll"), 0u);
  auto two = ByFamily(app::RatingStrokes(kBoard, {{0, 0}, {2, 2}}, 7, false));
  EXPECT_EQ(two["circle2"].size(), 3u);
  EXPECT_EQ(two.count("circleAll"), 0u); // all of two is the pair
}

TEST(RatingStrokes, RandomCurvesFollowTheSeedAndQuickKeepsAFewOfEachFamily) {
  auto a = app::RatingStrokes(kBoard, kTargets, 7, false), b = app::RatingStrokes(kBoard, kTargets, 7, false),
       c = app::RatingStrokes(kBoard, kTargets, 8, false);
  ASSERT_EQ(a.size(), b.size());
  size_t differ = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].points, b[i].points) << a[i].name;
    differ += a[i].points != c[i].points;
  }
  EXPECT_EQ(differ, 200u); // another seed: other random curves, the same simple shapes
  auto q = ByFamily(app::RatingStrokes(kBoard, kTargets, 7, true));
  for (auto& f : app::RatingFamilies()) EXPECT_FALSE(q[f].empty()) << f;
  for (auto& [f, list] : q) EXPECT_LE(list.size(), f == "random" ? 10u : f == "line" ? 8u : 4u) << f;
}

// A stage with an L-shaped ground of two pieces, a raised block tagged as ground, and two targets.
const char* kLStage = R"({"objects": [
  {"name": "A", "tag": "Ground", "layer": "Ground", "position": [0, 0, 0],
   "components": [{"type": "PlaneCollider", "size": [10, 4], "thickness": 1}]},
  {"name": "B", "tag": "Ground", "layer": "Ground", "position": [3, 0, 6],
   "components": [{"type": "PlaneCollider", "size": [4, 8], "thickness": 1}]},
  {"name": "Block", "tag": "Ground", "layer": "Ground", "position": [-3, 0, 0],
   "components": [{"type": "BoxCollider", "center": [0, 0.75, 0], "size": [2, 1.5, 2]}]},
  {"name": "Vase1", "tag": "Target", "layer": "Target", "position": [3, 0, 8],
   "components": [{"type": "BoxCollider", "center": [0, 0.75, 0], "size": [1, 1.5, 1]}, {"type": "BreakableObject"}]},
  {"name": "Vase2", "tag": "Target", "layer": "Target", "position": [-4, 0, 1],
   "components": [{"type": "BoxCollider", "center": [0, 0.75, 0], "size": [1, 1.5, 1]}, {"type": "BreakableObject"}]}
]})";

class RatingPlay : public ::testing::Test {
protected:
  void SetUp() override { app::RegisterAllTypes(); }
};

TEST_F(RatingPlay, TheBoardIsTheStagesFlatGroundAndTheTargetsItsBreakables) {
  app::Board board;
  std::vector<Vector2> targets;
  std::string error;
  ASSERT_TRUE(app::SurveyStage(77, board, targets, error, [] { Engine::Get().AddInlineScene("stage77", kLStage); }))
      << error;
  ASSERT_EQ(board.pieces.size(), 2u); // the raised block is not ground to draw on
  EXPECT_TRUE(board.Contains({-4.5f, 1.5f}));
  EXPECT_TRUE(board.Contains({4.5f, 9.5f}));
  EXPECT_FALSE(board.Contains({-4.5f, 9.5f})); // outside the L
  app::Board::Piece e = board.Extent();
  EXPECT_NEAR(e.xMin, -5, 1e-4);
  EXPECT_NEAR(e.xMax, 5, 1e-4);
  EXPECT_NEAR(e.zMin, -2, 1e-4);
  EXPECT_NEAR(e.zMax, 10, 1e-4);
  std::set<std::pair<float, float>> got;
  for (auto& t : targets) got.insert({t.x, t.y});
  EXPECT_EQ(got, (std::set<std::pair<float, float>>{{3, 8}, {-4, 1}}));
}

TEST_F(RatingPlay, ARotatedGroundIsFollowedNotItsBox) {
  // A square of 8 turned by 45 degrees: a diamond reaching 5.66 from its middle on the axes.
  const char* diamond = R"({"objects": [
    {"name": "G", "tag": "Ground", "layer": "Ground", "rotation": [0, 45, 0],
     "components": [{"type": "PlaneCollider", "size": [8, 8], "thickness": 1}]},
    {"name": "Vase", "tag": "Target", "layer": "Target", "position": [0, 0, 2],
     "components": [{"type": "BoxCollider", "center": [0, 0.75, 0], "size": [1, 1.5, 1]}, {"type": "BreakableObject"}]}
  ]})";
  app::Board board;
  std::vector<Vector2> targets;
  std::string error;
  ASSERT_TRUE(app::SurveyStage(78, board, targets, error, [&] { Engine::Get().AddInlineScene("stage78", diamond); }))
      << error;
  EXPECT_NEAR(board.Extent().xMax, 5.66f, 0.05f);
  EXPECT_TRUE(board.Contains({0, 0}));
  EXPECT_TRUE(board.Contains({5.3f, 0}));
  EXPECT_TRUE(board.Contains({0, -5.3f}));
  EXPECT_FALSE(board.Contains({4, 4})); // inside the box, outside the diamond
  EXPECT_FALSE(board.Contains({-4.5f, -4.5f}));
  for (auto& s : app::RatingStrokes(board, targets, 7, false))
    if (s.family == "line" || s.family == "random") {
      for (auto& p : s.points) ASSERT_TRUE(board.Contains({p.x, p.z})) << s.name;
    }
}

TEST_F(RatingPlay, AStageThatIsNotThereIsReportedNotPlayed) {
  app::Board board;
  std::vector<Vector2> targets;
  std::string error;
  EXPECT_FALSE(app::SurveyStage(999, board, targets, error));
  EXPECT_NE(error.find("stage999"), std::string::npos) << error;
  app::RateOptions o;
  EXPECT_EQ(app::PlayStage(999, {{0, 0, 0}}, o).result, "NotLoaded");
}

TEST_F(RatingPlay, SolutionWinsTapLosesAndAPlayRepeatsExactly) {
  app::RateOptions o;
  std::vector<Vector3> solution;
  for (auto& p : app::LoadSolution(1)) solution.emplace_back(p[0], p[1], p[2]);
  app::PlayResult won = app::PlayStage(1, solution, o);
  EXPECT_EQ(won.result, "Win");
  EXPECT_EQ(won.errorLines, 0) << won.firstError;
  app::PlayResult tap = app::PlayStage(1, {solution.front()}, o);
  EXPECT_EQ(tap.result, "Lose");
  // After other plays in the same process, the same play again: every play starts afresh.
  app::PlayResult again = app::PlayStage(1, solution, o);
  EXPECT_EQ(again.result, won.result);
  EXPECT_EQ(again.frames, won.frames);
}

TEST_F(RatingPlay, APlayStillGoingAtTheCapIsDecided) {
  app::RateOptions o; // stage 1's solution takes about 4 s to win, a tap a little less to lose
  o.maxPlaySeconds = 1;
  std::vector<Vector3> solution;
  for (auto& p : app::LoadSolution(1)) solution.emplace_back(p[0], p[1], p[2]);
  // Nothing broken at the cap: held, counted as won.
  const app::PlayResult held = app::PlayStage(1, solution, o);
  EXPECT_EQ(held.result, "Win");
  EXPECT_TRUE(held.held);
  EXPECT_EQ(held.walkers, 1);
  o.maxPlaySeconds = 40;
  const app::PlayResult won = app::PlayStage(1, solution, o);
  EXPECT_EQ(won.result, "Win");
  EXPECT_FALSE(won.held);
  EXPECT_EQ(won.walkersAtRest, 1);
  const app::PlayResult tap = app::PlayStage(1, {solution.front()}, o);
  EXPECT_EQ(tap.result, "Lose");
  EXPECT_FALSE(tap.held);
  EXPECT_GT(tap.playFrames, 0);
}

// ---- the difficulty curve

nlohmann::json Entry(int stage, std::map<std::string, std::pair<int, int>> families, const char* solution = "Win",
                     const char* tap = "Lose", bool breather = false) {
  nlohmann::json e = {{"stage", stage}, {"families", nlohmann::json::object()}, {"breather", breather}};
  if (solution) e["solution"] = solution;
  if (tap) e["tap"] = tap;
  for (auto& [f, wt] : families) e["families"][f] = {{"wins", wt.first}, {"tries", wt.second}};
  return e;
}

std::vector<std::string> Rules(const nlohmann::json& e) {
  std::vector<std::string> out;
  for (auto& b : app::CheckStageCurve(e)) out.push_back(b.rule);
  return out;
}

using V = std::vector<std::string>;

TEST(RatingCurve, RulesApplyFromTheirStageOn) {
  const struct {
    nlohmann::json entry;
    V broken;
  } cases[] = {
      {Entry(1, {{"line", {100, 200}}, {"circle1", {3, 3}}, {"zigzag", {6, 6}}, {"random", {150, 200}}}), {}},
      {Entry(3, {{"line", {1, 200}}}), {}},
      {Entry(4, {{"line", {1, 200}}}), {"no-line"}},
      {Entry(4, {{"line", {0, 200}}, {"circle1", {3, 3}}, {"zigzag", {6, 6}}}), {}},
      {Entry(7, {{"circle1", {1, 3}}, {"zigzag", {1, 6}}}), {}},
      {Entry(8, {{"circle1", {1, 3}}, {"zigzag", {1, 6}}, {"circle2", {3, 3}}}), {"no-single-circle", "no-zigzag", "no-family"}},
      {Entry(7, {{"rect", {2, 6}}, {"random", {100, 200}}}), {}},
      {Entry(14, {{"rect", {2, 6}}, {"random", {100, 200}}}), {"no-family"}},
      {Entry(9, {{"dashes", {1, 3}}}), {"no-family"}},
      {Entry(14, {{"rect", {2, 6}}, {"random", {100, 200}}}, "Win", "Lose", true), {}}, // a breather
      {Entry(20, {{"cups", {1, 6}}}, "Win", "Lose", true), {}},
      {Entry(20, {{"circle1", {1, 3}}}, "Win", "Lose", true), {"no-single-circle"}},
      {Entry(15, {{"rect", {2, 6}}, {"u", {1, 8}}}), {"no-family"}},
      // Fewer than 1 %: 1 of 101 passes, 1 of 100 does not.
      {Entry(15, {{"random", {1, 101}}}), {}},
      {Entry(15, {{"random", {1, 100}}}), {"random-under-1%"}},
      {Entry(30, {{"random", {0, 10}}, {"line", {0, 200}}}), {}},
      {Entry(2, {}, "Lose", "Win"), {"solution-wins", "tap-loses"}},
      {Entry(5, {}, "Undecided", "Undecided"), {"solution-wins", "tap-loses"}},
      {Entry(6, {}, nullptr, nullptr), {"solution-wins", "tap-loses"}},
  };
  for (auto& c : cases) EXPECT_EQ(Rules(c.entry), c.broken) << c.entry.dump();
  // The solution drawn half a unit off must still win, on every stage.
  nlohmann::json e = Entry(2, {});
  e["solutionShifted"] = {{"+x", "Win"}, {"-x", "Win"}, {"+z", "Win"}, {"-z", "Win"}};
  EXPECT_EQ(Rules(e), V{});
  e["solutionShifted"]["-z"] = "Lose";
  EXPECT_EQ(Rules(e), V{"solution-shifted-wins"});
  EXPECT_EQ(app::CheckStageCurve(e)[0].detail, "the solution shifted by 0.5: -z Lose");
}

nlohmann::json Searched(int stage, int firstWin, int plays, bool breather = false) {
  nlohmann::json e = Entry(stage, {}, "Win", "Lose", breather);
  e["search"] = {{"playsToFirstWin", firstWin}, {"plays", plays}};
  return e;
}

std::vector<std::string> AcrossRules(std::vector<nlohmann::json> stages) {
  std::vector<std::string> out;
  for (auto& b : app::CheckCurveAcrossStages({{"stages", stages}})) out.push_back(b.Key());
  return out;
}

TEST(RatingCurve, BreathersAreOneInFiveAndTheSearchNeedsMorePlaysAlongTheCurve) {
  std::vector<nlohmann::json> ok;
  for (int s = 1; s <= 24; ++s) ok.push_back(Searched(s, 10 * s, 1000, s == 10 || s == 15));
  EXPECT_EQ(AcrossRules(ok), V{});
  // Two breathers four stages apart.
  auto close = ok;
  close[18]["breather"] = true;
  EXPECT_EQ(AcrossRules(close), V{"stage19 breathers-one-in-five"});
  // Blocks of five from stage 15 (breathers aside): 16-20, 21-24. A dip of one stage inside a
  // block is allowed; a block whose median falls is not.
  auto dip = ok;
  dip[17]["search"]["playsToFirstWin"] = 3;
  EXPECT_EQ(AcrossRules(dip), V{});
  auto fall = ok;
  for (int s = 21; s <= 24; ++s) fall[static_cast<size_t>(s - 1)]["search"]["playsToFirstWin"] = 5;
  EXPECT_EQ(AcrossRules(fall), V{"stage21 search-rises"});
  // A stage the search did not beat counts as one more than all its plays: the hardest.
  auto unbeaten = ok;
  for (int s = 16; s <= 20; ++s) unbeaten[static_cast<size_t>(s - 1)]["search"]["playsToFirstWin"] = -1;
  EXPECT_EQ(app::SearchDifficulty(unbeaten[15]), 1001);
  EXPECT_EQ(AcrossRules(unbeaten), V{"stage21 search-rises"});
  // Stages without a search say nothing about the rise.
  EXPECT_EQ(AcrossRules({Entry(15, {}), Entry(16, {}), Searched(30, 1, 10)}), V{});
}

TEST(RatingCurve, ABreakNamesItsStageRuleAndCount) {
  nlohmann::json doc = {
      {"stages", {Entry(4, {{"line", {44, 238}}}), Entry(16, {{"zigzag", {2, 6}}, {"random", {3, 200}}})}}};
  auto b = app::CheckCurve(doc);
  ASSERT_EQ(b.size(), 4u);
  EXPECT_EQ(b[0].Key(), "stage4 no-line");
  EXPECT_EQ(b[0].detail, "44 of 238 straight lines win");
  EXPECT_EQ(b[1].Key(), "stage16 no-zigzag");
  EXPECT_EQ(b[2].detail, "winning strokes: zigzag 2");
  EXPECT_EQ(b[3].detail, "3 of 200 random strokes win (1.5 %)");
}

TEST(RatingCurve, MergedRatingsKeepEveryStageOnceInOrder) {
  nlohmann::json a = {{"seed", 1}, {"stages", {Entry(3, {}), Entry(1, {})}}};
  nlohmann::json b = {{"seed", 1}, {"stages", {Entry(2, {}), Entry(3, {}, "Lose")}}};
  nlohmann::json m = app::MergeRatings({a, b});
  ASSERT_EQ(m["stages"].size(), 3u);
  EXPECT_EQ(m["stages"][0]["stage"], 1);
  EXPECT_EQ(m["stages"][2]["stage"], 3);
  EXPECT_EQ(m["stages"][2]["solution"], "Lose"); // the later file's entry
  EXPECT_EQ(m["seed"], 1);
}

// ---- the curve on the stages there are, from a quick rating

std::vector<int> StagesOfProject() {
  std::ifstream in(std::string(QUORVEL_ASSETS_SOURCE_DIR) + "/project.json");
  std::vector<int> out;
  const nlohmann::json project = nlohmann::json::parse(in);
  for (auto& name : project["scenes"]) {
    std::string n = name.get<std::string>();
    if (n.rfind("stage", 0) == 0) out.push_back(std::stoi(n.substr(5)));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The breaks the stages are known to have: "stageN rule" a line, # comments.
std::set<std::string> KnownBreaks() {
  std::ifstream in(QUORVEL_RATING_KNOWN_BREAKS);
  std::set<std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    if (!line.empty()) out.insert(line);
  }
  return out;
}

class StageCurve : public ::testing::TestWithParam<int> {
protected:
  void SetUp() override { app::RegisterAllTypes(); }
};

TEST_P(StageCurve, QuickRatingBreaksOnlyTheKnownRules) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a rating is a run of many plays; the plain build checks the curve";
#endif
  const int stage = GetParam();
  app::RateOptions o;
  o.onlyStage = stage;
  o.quick = true;
  o.walkerFamilies = false; // the families drawn round the vases, and the random curves
  nlohmann::json doc = app::RunRating(o);
  ASSERT_EQ(doc["stages"].size(), 1u);
  const nlohmann::json& e = doc["stages"][0];
  EXPECT_EQ(e.value("errorLines", 0), 0) << e.value("firstError", std::string());
  std::set<std::string> known, found;
  const std::string prefix = "stage" + std::to_string(stage) + " ";
  for (auto& k : KnownBreaks())
    if (k.rfind(prefix, 0) == 0) known.insert(k);
  for (auto& b : app::CheckStageCurve(e)) {
    found.insert(b.Key());
    EXPECT_TRUE(known.count(b.Key())) << b.Key() << ": " << b.detail << " (not in " << QUORVEL_RATING_KNOWN_BREAKS
                                      << ")";
  }
  for (auto& k : known)
    EXPECT_TRUE(found.count(k)) << k << " holds now: remove it from " << QUORVEL_RATING_KNOWN_BREAKS;
}

INSTANTIATE_TEST_SUITE_P(Stages, StageCurve, ::testing::ValuesIn(StagesOfProject()),
                         [](const ::testing::TestParamInfo<int>& i) { return "stage" + std::to_string(i.param); });

} // namespace
