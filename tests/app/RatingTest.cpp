// The rating run: the board it reads from a stage, plays through the real game flow, the
// walker-centred families, the search and the difficulty curve's rules.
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
#include "engine/core/Assets.hpp"
#include "engine/core/Engine.hpp"

using namespace eng;

namespace {

std::map<std::string, std::vector<app::StrokeCase>> ByFamily(const std::vector<app::StrokeCase>& all) {
  std::map<std::string, std::vector<app::StrokeCase>> out;
  for (auto& s : all) out[s.family].push_back(s);
  return out;
}

Vector2 Xz(Vector3 p) { return {p.x, p.z}; }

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

// A stage as its file has it without its survival clock, for what the cap alone decides.
app::RateOptions WithoutClock(int stage) {
  std::ifstream in(Assets::PathOf("scenes/stage" + std::to_string(stage) + ".json"));
  nlohmann::json doc = nlohmann::json::parse(in);
  auto& objects = doc["objects"];
  objects.erase(std::remove_if(objects.begin(), objects.end(),
                               [](const nlohmann::json& o) { return o.value("name", "") == "SurvivalClock"; }),
                objects.end());
  app::RateOptions o;
  o.beforeLoad = [stage, text = doc.dump()] { Engine::Get().AddInlineScene("stage" + std::to_string(stage), text); };
  return o;
}

TEST_F(RatingPlay, APlayStillGoingAtTheCapIsDecided) {
  // Stage 1's solution takes about 4 s to win, a tap a little less to lose; without its clock the
  // cap decides a play still going.
  app::RateOptions o = WithoutClock(1);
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

// ---- the walker-centred families

// Two walkers near each other on the left, one on the right, all below their vases; the right
// one first steps aside (its traced way bends).
app::WalkerLayout Layout() {
  app::WalkerLayout l;
  l.walkers = {{-4, -6}, {-1.5f, -7}, {4, -6}};
  l.targets = {{-3.5f, 4}, {4, 4}};
  l.paths = {{}, {}, {{4, -6}, {4, -5.5f}, {5.5f, -5.5f}, {5.5f, 4}}};
  return l;
}

Vector2 Towards(Vector2 from, Vector2 to) { return glm::normalize(to - from); }

// How often a stroke winds round `p` (in turns; a straight stretch adds less than a half).
float Turns(const std::vector<Vector3>& s, Vector2 p) {
  float sum = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    const Vector2 a = Xz(s[i - 1]) - p, b = Xz(s[i]) - p;
    sum += std::atan2(a.x * b.y - a.y * b.x, glm::dot(a, b));
  }
  return std::abs(sum) / (2 * 3.14159265f);
}

float Nearest(const std::vector<Vector3>& s, Vector2 p) {
  float best = 1e9f;
  for (auto& q : s) best = std::min(best, glm::length(Xz(q) - p));
  return best;
}

TEST(WalkerStrokes, GroupsAreWalkersWithinReachOfOneAnother) {
  const auto w = Layout().walkers;
  using G = std::vector<std::vector<size_t>>;
  EXPECT_EQ(app::WalkerGroups(w, 0), (G{{0}, {1}, {2}}));
  EXPECT_EQ(app::WalkerGroups(w, 4), (G{{0, 1}, {2}}));
  EXPECT_EQ(app::WalkerGroups(w, 1e9f), (G{{0, 1, 2}}));
  // A chain of neighbours is one group, though its ends are far apart.
  EXPECT_EQ(app::WalkerGroups({{0, 0}, {3, 0}, {6, 0}, {20, 0}}, 4), (G{{0, 1, 2}, {3}}));
}

TEST(WalkerStrokes, PensGoRoundAllWalkersEachGroupAndEveryGroupInOneStroke) {
  const app::WalkerLayout l = Layout();
  auto f = ByFamily(app::WalkerStrokes(l, false));
  for (const char* family : {"walkerLoop", "walkerRect"}) {
    ASSERT_FALSE(f[family].empty()) << family;
    std::set<std::string> seen;
    for (auto& s : f[family]) {
      // "loop all m1.5", "rect W1+W2 m1", "loop groups nearest m2.5", "rect each by x m1.75"
      const std::string name = s.name.substr(5);
      const bool all = name.rfind("all", 0) == 0, chained = name.rfind("each", 0) == 0 || name.rfind("groups", 0) == 0;
      seen.insert(all ? "all" : chained ? name.substr(0, name.find(' ')) : "one group");
      std::vector<size_t> inside;
      if (all || chained) inside = {0, 1, 2};
      for (const char* g : {"W1 ", "W2 ", "W3 "})
        if (name.rfind(g, 0) == 0) inside = {static_cast<size_t>(g[1] - '1')};
      if (name.rfind("W1+W2 ", 0) == 0) inside = {0, 1};
      ASSERT_FALSE(inside.empty()) << s.name;
      const float margin = std::stof(name.substr(name.rfind(" m") + 2));
      // Pens joined in one stroke: the straight stretches between them may cross another's
      // side, which costs a little of the turn round its walkers.
      for (size_t w : inside) {
        EXPECT_GT(Turns(s.points, l.walkers[w]), chained ? 0.6f : 0.9f) << s.name << " does not go round W" << w + 1;
        if (!chained || s.name.find("nearest") != std::string::npos) {
          EXPECT_GE(Nearest(s.points, l.walkers[w]), chained ? 0.5f : margin - 0.05f) << s.name;
        }
      }
      if (!chained) {
        // One pen: it closes on itself and leaves the other walkers out.
        EXPECT_LT(Nearest({s.points.begin() + static_cast<long>(s.points.size() / 2), s.points.end()},
                          Xz(s.points.front())),
                  app::kStrokeStep + 1e-3f)
            << s.name;
        for (size_t w = 0; w < 3; ++w)
          if (std::find(inside.begin(), inside.end(), w) == inside.end()) {
            EXPECT_LT(Turns(s.points, l.walkers[w]), 0.5f) << s.name;
          }
      }
    }
    EXPECT_EQ(seen, (std::set<std::string>{"all", "one group", "each", "groups"})) << family;
    // Pens that would pass through a walker of another group, or its pen, are left out: W1 and
    // W2 are 2.7 apart, room for pens of 1 round each, not of 1.75.
    std::set<std::string> names;
    for (auto& s : f[family]) names.insert(s.name);
    EXPECT_TRUE(names.count(std::string(family == std::string("walkerLoop") ? "loop" : "rect") + " W1 m1"));
    for (auto& s : f[family]) EXPECT_EQ(s.name.find("W1 m1.75"), std::string::npos) << s.name;
  }
}

TEST(WalkerStrokes, DashesArcsAndCupsLieAcrossEachWalkersWayInSeveralOrders) {
  const app::WalkerLayout l = Layout();
  auto f = ByFamily(app::WalkerStrokes(l, false));
  // Where each walker is `d` along its way: straight at its nearest vase, or along its traced way.
  auto ahead = [&](size_t w, float d) -> std::pair<Vector2, Vector2> {
    if (w == 2) return d <= 0.5f   ? std::pair{Vector2(4, -6 + d), Vector2(0, 1)}
                       : d <= 2.0f ? std::pair{Vector2(4 + d - 0.5f, -5.5f), Vector2(1, 0)}
                                   : std::pair{Vector2(5.5f, -5.5f + d - 2.0f), Vector2(0, 1)};
    const Vector2 dir = Towards(l.walkers[w], l.targets[0]);
    return {l.walkers[w] + dir * d, dir};
  };
  for (const char* family : {"dashes", "arcs", "cups"}) {
    std::map<std::string, int> bySize; // "dashes d1 l2" -> its orders
    for (auto& s : f[family]) {
      if (s.name.rfind("cup T", 0) == 0 || s.name.rfind("cups every T", 0) == 0) continue; // round the vases
      float d = 0, size = 0;
      char kind = 0;
      ASSERT_EQ(std::sscanf(s.name.c_str() + s.name.find(" d"), " d%f %c%f", &d, &kind, &size), 3) << s.name;
      // The first three words name the pieces, the rest the order they are joined in.
      const size_t third = s.name.find(' ', s.name.find(' ', s.name.find(' ') + 1) + 1);
      ++bySize[s.name.substr(0, third)];
      for (size_t w = 0; w < 3; ++w) {
        const auto [at, dir] = ahead(w, d);
        if (std::string(family) == "cups") {
          // The cup's bottom is `r` further on.
          EXPECT_LT(Nearest(s.points, at + dir * size), app::kStrokeStep) << s.name << " W" << w + 1;
        } else {
          EXPECT_LT(Nearest(s.points, at), app::kStrokeStep) << s.name << " does not cross W" << w + 1 << "'s way";
        }
      }
    }
    ASSERT_FALSE(bySize.empty()) << family;
    // Three walkers: the same pieces joined in more than one order.
    for (auto& [size, orders] : bySize) EXPECT_GE(orders, 2) << size;
  }
  // A cup is open towards its walker: the walker walks into a clear middle.
  app::WalkerLayout one = l;
  one.walkers = {l.walkers[2]};
  one.paths = {l.paths[2]};
  auto lone = ByFamily(app::WalkerStrokes(one, false));
  for (auto& s : lone["cups"]) {
    float d = 0, r = 0;
    if (std::sscanf(s.name.c_str(), "cups d%f r%f", &d, &r) != 2) continue;
    const auto [at, dir] = ahead(2, d);
    EXPECT_GT(Nearest(s.points, at), r - 0.05f) << s.name;
    EXPECT_GT(Nearest(s.points, at - dir * r), 0.4f * r) << s.name << ": the open side is closed";
  }
  // The cups round the vases turn their closed side to the nearest walker.
  for (auto& s : f["cups"])
    if (s.name.rfind("cup T1 ", 0) == 0) {
      const float r = std::stof(s.name.substr(s.name.rfind('r') + 1));
      EXPECT_LT(Nearest(s.points, l.targets[0] + Towards(l.targets[0], l.walkers[0]) * r), app::kStrokeStep) << s.name;
      EXPECT_GT(Nearest(s.points, l.targets[0] - Towards(l.targets[0], l.walkers[0]) * r), r) << s.name;
    }
}

TEST(WalkerStrokes, TheSolutionsFirstAndLastPartsAndNothingOverTheBudget) {
  app::WalkerLayout l = Layout();
  l.solution = {{-5, 0}, {5, 0}};
  auto f = ByFamily(app::WalkerStrokes(l, false));
  ASSERT_EQ(f["solutionPart"].size(), 10u);
  for (auto& s : f["solutionPart"]) {
    const float share = std::stof(s.name.substr(s.name.rfind(' ') + 1)) / 100;
    EXPECT_NEAR(app::StrokeLength(s.points), 10 * share, 0.01f) << s.name;
    const bool first = s.name.find("first") != std::string::npos;
    EXPECT_NEAR(first ? s.points.front().x : s.points.back().x, first ? -5 : 5, 1e-4f) << s.name;
  }
  // A budget of 15: every stroke fits; the longer ones are counted, by family.
  l.budget = 15;
  std::map<std::string, int> over;
  const auto fit = app::WalkerStrokes(l, false, &over);
  for (auto& s : fit) EXPECT_LE(app::StrokeLength(s.points), 15) << s.name;
  EXPECT_GT(over["walkerLoop"], 0);
  EXPECT_FALSE(ByFamily(fit)["dashes"].empty());
  EXPECT_EQ(ByFamily(fit)["solutionPart"].size(), 10u);
  size_t all = 0;
  for (auto& [fam, n] : over) all += static_cast<size_t>(n);
  EXPECT_EQ(fit.size() + all, app::WalkerStrokes(Layout(), false).size() + 10);
}

// ---- the search

// A small board: one walker five units below a vase. `extra` goes after the walker's MoveObject.
std::string DuelStage(const std::string& extra) {
  return R"({"objects": [
  {"name": "Ground", "tag": "Ground", "layer": "Ground", "position": [0, 0, 0],
   "components": [{"type": "PlaneCollider", "size": [10, 14], "thickness": 1}, {"type": "NavMeshSource"}]},
  {"name": "Walker1", "tag": "Movable", "layer": "Walker", "position": [0, 0, -4],
   "components": [{"type": "Rigidbody", "mass": 1, "useGravity": false, "constraints": 116},
    {"type": "CapsuleCollider", "center": [0, 1.05, 0], "radius": 0.5, "height": 2},
    {"type": "NavMeshAgent", "speed": 8, "acceleration": 60, "angularSpeed": 720, "radius": 0.5, "height": 2},
    {"type": "MoveObject", "Accel": 1, "MinMove": 0.1})" +
         extra + R"(]},
  {"name": "Vase1", "tag": "Target", "layer": "Target", "position": [0, 0, 4],
   "components": [{"type": "BoxCollider", "center": [0, 0.75, 0], "size": [1.2, 1.5, 1.2]}, {"type": "BreakableObject"}]}
]})";
}

app::RateOptions DuelOptions(int stage, const std::string& extra) {
  app::RateOptions o;
  o.maxPlaySeconds = 12;
  o.beforeLoad = [stage, extra] { Engine::Get().AddInlineScene("stage" + std::to_string(stage), DuelStage(extra)); };
  return o;
}

TEST_F(RatingPlay, TheSearchFindsADashAgainstAPlainWalkerThatOneGoingAroundWallsWalksPast) {
  const app::RateOptions plain = DuelOptions(81, ""), avoider = DuelOptions(82, R"(, {"type": "WallAvoider"})");
  app::Board board;
  std::vector<Vector2> targets;
  app::WalkerLayout layout;
  std::string error;
  ASSERT_TRUE(app::SurveyStage(81, board, targets, error, plain.beforeLoad)) << error;
  ASSERT_TRUE(app::SurveyWalkers(81, layout, error, plain)) << error;
  ASSERT_EQ(layout.walkers.size(), 1u);
  EXPECT_GT(layout.paths[0].size(), 5u); // traced: it walked up to the vase
  app::SearchOptions so;
  so.restarts = 2;
  so.playsPerRestart = 24;
  so.population = 8;
  so.jobs = 2; // in two worker processes
  auto play = [](const app::RateOptions& o, int stage) {
    return [o, stage](const std::vector<Vector3>& s) { return app::PlayStage(stage, s, o); };
  };
  const app::SearchResult found = app::SearchStrokes(board, layout, so, plain.maxPlaySeconds, play(plain, 81));
  EXPECT_EQ(found.failedRestarts, 0);
  EXPECT_EQ(found.plays, 48);
  ASSERT_GT(found.playsToFirstWin, 0);
  // The shortest win is a dash: short, across the walker's way between it and the vase.
  ASSERT_FALSE(found.shortest.empty());
  EXPECT_LT(found.shortestLength, 6);
  bool across = false;
  for (size_t i = 1; i < found.shortest.size(); ++i) {
    const Vector3 a = found.shortest[i - 1], b = found.shortest[i];
    across |= (a.x <= 0) != (b.x <= 0) && std::max(a.z, b.z) > -3.5f && std::min(a.z, b.z) < 3.5f;
  }
  EXPECT_TRUE(across);
  EXPECT_EQ(app::PlayStage(81, found.shortest, plain).result, "Win");
  // The same search in this process: the same count and stroke, whatever the processes.
  so.jobs = 1;
  const app::SearchResult again = app::SearchStrokes(board, layout, so, plain.maxPlaySeconds, play(plain, 81));
  EXPECT_EQ(again.playsToFirstWin, found.playsToFirstWin);
  EXPECT_EQ(again.shortest.size(), found.shortest.size());
  // A walker that goes around walls walks past the dash, and past the rating's dashes.
  EXPECT_EQ(app::PlayStage(82, found.shortest, avoider).result, "Lose");
  for (auto& s : app::WalkerStrokes(layout, true))
    if (s.family == "dashes") {
      EXPECT_EQ(app::PlayStage(81, s.points, plain).result, "Win") << s.name;
      EXPECT_EQ(app::PlayStage(82, s.points, avoider).result, "Lose") << s.name;
    }
}

TEST(RatingSearch, AWinScoresAboveEveryLossAndShorterWinsHigher) {
  app::PlayResult win, lose, later;
  win.result = "Win";
  lose.result = later.result = "Lose";
  lose.walkers = later.walkers = 2;
  lose.walked = 1;
  later.playFrames = 300;
  later.walked = 0.5f;
  later.walkersAtRest = 1;
  EXPECT_GT(app::SearchScore(win, 30, 20, 40), app::SearchScore(later, 1, 20, 40));
  EXPECT_GT(app::SearchScore(win, 5, 20, 40), app::SearchScore(win, 10, 20, 40));
  EXPECT_GT(app::SearchScore(later, 1, 20, 40), app::SearchScore(lose, 1, 20, 40));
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

// ---- the curve on the stages there are, from the whole rating (every family, every stroke)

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
std::set<std::string> KnownBreaks(const char* path = QUORVEL_RATING_KNOWN_BREAKS) {
  std::ifstream in(path);
  std::set<std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    if (!line.empty()) out.insert(line);
  }
  return out;
}

// The curve's breaks on one stage entry are exactly the ones `path` lists for that stage: a break
// not listed fails, and so does a listed one that no longer happens.
// Rules across the stages (app::CheckCurveAcrossStages), which no rating of one stage checks.
bool AcrossStagesRule(const std::string& key) {
  const std::string rule = key.substr(key.find(' ') + 1);
  return rule == "breathers-one-in-five" || rule == "search-rises";
}

void ExpectOnlyKnownBreaks(int stage, const nlohmann::json& e, const char* path) {
  std::set<std::string> known, found;
  const std::string prefix = "stage" + std::to_string(stage) + " ";
  for (auto& k : KnownBreaks(path))
    if (k.rfind(prefix, 0) == 0 && !AcrossStagesRule(k)) known.insert(k);
  for (auto& b : app::CheckStageCurve(e)) {
    found.insert(b.Key());
    EXPECT_TRUE(known.count(b.Key())) << b.Key() << ": " << b.detail << " (not in " << path << ")";
  }
  for (auto& k : known) EXPECT_TRUE(found.count(k)) << k << " holds now: remove it from " << path;
}

class StageCurve : public ::testing::TestWithParam<int> {
protected:
  void SetUp() override { app::RegisterAllTypes(); }
};

TEST_P(StageCurve, TheRatingBreaksOnlyTheKnownRules) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a rating is a run of many plays; the plain build checks the curve";
#endif
  const int stage = GetParam();
  app::RateOptions o;
  o.onlyStage = stage;
  o.quick = false;
  o.walkerFamilies = false; // the families drawn round the vases, and the random curves
  nlohmann::json doc = app::RunRating(o);
  ASSERT_EQ(doc["stages"].size(), 1u);
  const nlohmann::json& e = doc["stages"][0];
  EXPECT_EQ(e.value("errorLines", 0), 0) << e.value("firstError", std::string());
  ExpectOnlyKnownBreaks(stage, e, QUORVEL_RATING_KNOWN_BREAKS);
}

INSTANTIATE_TEST_SUITE_P(Stages, StageCurve, ::testing::ValuesIn(StagesOfProject()),
                         [](const ::testing::TestParamInfo<int>& i) { return "stage" + std::to_string(i.param); });

// The curve against the walker-centred families, with the breaks that tests/app/
// rating_known_walker_breaks.txt lists (as StageCurve above does with its own list).
class StageCurveAgainstWalkerFamilies : public ::testing::TestWithParam<int> {
protected:
  void SetUp() override { app::RegisterAllTypes(); }
};

TEST_P(StageCurveAgainstWalkerFamilies, NoWalkerCentredStrokeWinsWhereTheCurveForbidsIt) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a rating is a run of many plays; the plain build checks the curve";
#endif
  app::RateOptions o;
  o.onlyStage = GetParam();
  o.quick = false;
  o.families = app::WalkerFamilies(); // the others: StageCurve above
  nlohmann::json doc = app::RunRating(o);
  ASSERT_EQ(doc["stages"].size(), 1u);
  const nlohmann::json& e = doc["stages"][0];
  EXPECT_EQ(e.value("errorLines", 0), 0) << e.value("firstError", std::string());
  ExpectOnlyKnownBreaks(GetParam(), e, QUORVEL_RATING_KNOWN_WALKER_BREAKS);
}

INSTANTIATE_TEST_SUITE_P(Stages, StageCurveAgainstWalkerFamilies, ::testing::ValuesIn(StagesOfProject()),
                         [](const ::testing::TestParamInfo<int>& i) { return "stage" + std::to_string(i.param); });

// The full search is a run by hand (tools/rate_all.sh --search, docs/rating.md); its document
// docs/rating.json must be made from the stages as they are and meet the rules across stages.
TEST(StoredRating, TheSearchRatedEveryStageAsItIsAndNeedsMorePlaysAlongTheCurve) {
  std::ifstream in(QUORVEL_RATING_DOCUMENT);
  ASSERT_TRUE(in) << "no " << QUORVEL_RATING_DOCUMENT << ": rate the stages with tools/rate_all.sh --search";
  const nlohmann::json doc = nlohmann::json::parse(in);
  std::map<int, const nlohmann::json*> byStage;
  for (auto& e : doc["stages"]) byStage[e.value("stage", 0)] = &e;
  for (int stage : StagesOfProject()) {
    auto it = byStage.find(stage);
    if (it == byStage.end()) {
      ADD_FAILURE() << "stage" << stage << " is not in " << QUORVEL_RATING_DOCUMENT;
      continue;
    }
    EXPECT_EQ(it->second->value("fingerprint", std::string()), app::StageFingerprint(stage))
        << "stage" << stage << " changed since " << QUORVEL_RATING_DOCUMENT << " was made: rate it again";
    EXPECT_TRUE(it->second->contains("search")) << "stage" << stage << " was rated without the search";
  }
  // The rules across the stages, against the known breaks that tests/app/rating_known_breaks.txt
  // lists for them.
  std::set<std::string> known, found;
  for (auto& k : KnownBreaks())
    if (AcrossStagesRule(k)) known.insert(k);
  for (auto& b : app::CheckCurveAcrossStages(doc)) {
    found.insert(b.Key());
    EXPECT_TRUE(known.count(b.Key())) << b.Key() << ": " << b.detail << " (not in " << QUORVEL_RATING_KNOWN_BREAKS
                                      << ")";
  }
  for (auto& k : known) EXPECT_TRUE(found.count(k)) << k << " holds now: remove it from " << QUORVEL_RATING_KNOWN_BREAKS;
}

} // namespace
