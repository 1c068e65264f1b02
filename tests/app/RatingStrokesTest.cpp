// The rating's stroke families round the vases and over the board, as pure geometry: counts,
// shapes and where they lie.
#include "app/RatingStrokes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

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

// How many strokes each family has for a number of targets: circles at three radii round each
// target, each pair and all (three or more); rectangles at two margins, U shapes at two margins
// and four openings, round the same groups; zigzags and random curves do not depend on them.
struct FamilyCount {
  size_t targets;
  const char* family;
  size_t strokes;
};

TEST(RatingStrokes, EachFamilyHasItsNumberOfStrokesForTheTargets) {
  const std::vector<Vector2> spots{{2, 5}, {-2, -8}, {0, 0}, {3, -3}};
  const FamilyCount cases[] = {
      {1, "circle1", 3},   {1, "circle2", 0},   {1, "circleAll", 0}, {1, "rect", 2},   {1, "u", 8},
      {2, "circle1", 6},   {2, "circle2", 3},   {2, "circleAll", 0}, {2, "rect", 6},   {2, "u", 24},
      {3, "circle1", 9},   {3, "circle2", 9},   {3, "circleAll", 3}, {3, "rect", 14},  {3, "u", 56},
      {4, "circle1", 12},  {4, "circle2", 18},  {4, "circleAll", 3}, {4, "rect", 22},  {4, "u", 88},
      {3, "zigzag", 6},    {3, "random", 200},  {1, "zigzag", 6},    {1, "random", 200},
  };
  for (const FamilyCount& c : cases) {
    const std::vector<Vector2> targets(spots.begin(), spots.begin() + static_cast<std::ptrdiff_t>(c.targets));
    auto f = ByFamily(app::RatingStrokes(kBoard, targets, 7, false));
    EXPECT_EQ(f[c.family].size(), c.strokes) << c.family << " with " << c.targets << " targets";
  }
}

// Points on and off a board of two pieces, with its grid and without.
TEST(RatingStrokes, ABoardContainsItsPiecesAndItsGroundCellsOnly) {
  const app::Board l = Boxes({{-5, 5, -2, 2}, {1, 5, 2, 10}});
  app::Board grid = l;
  grid.cell = 1;
  grid.columns = 10;
  grid.rows = 12;
  grid.ground.assign(120, 1);
  grid.ground[5 * 10 + 2] = 0; // the cell x -3..-2, z 3..4: no ground there
  const struct {
    Vector2 p;
    bool inPieces, inGrid;
  } cases[] = {
      {{0, 0}, true, true},      {{-5, -2}, true, true},  {{5, 10}, true, true},   // corners belong
      {{-3, 6}, false, true},    {{-2.5f, 3.5f}, false, false},                   // the grid says, not the box
      {{-5.1f, 0}, false, false}, {{3, 10.1f}, false, false}, {{0, -2.01f}, false, false},
  };
  for (auto& c : cases) {
    EXPECT_EQ(l.Contains(c.p), c.inPieces) << c.p.x << "," << c.p.y;
    EXPECT_EQ(grid.Contains(c.p), c.inGrid) << c.p.x << "," << c.p.y;
  }
  // The longest run over the ground, not the first.
  const std::vector<Vector2> walk{{0, 0}, {9, 0}, {2, 3}, {2, 4}, {2, 5}, {20, 20}, {0, 1}};
  EXPECT_EQ(app::LongestStretchOnBoard(l, walk), (std::vector<Vector2>{{2, 3}, {2, 4}, {2, 5}}));
}

TEST(RatingStrokes, ShapesGoAroundTheirTargets) {
  auto f = ByFamily(app::RatingStrokes(kBoard, kTargets, 7, false));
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

} // namespace
