#include "toolkit/image/Triangulator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "LiteralImage.hpp"
#include "toolkit/image/ColorUtil.hpp"

using eng::Vector2;
using Quorvel::Triangulator;

namespace {

std::vector<int32_t> Fast(const std::vector<Vector2>& pts) { return Triangulator(pts).Triangulate(); }
std::vector<int32_t> Slow(const std::vector<Vector2>& pts) {
  auto r = literal::Triangulator{pts}.Triangulate();
  return {r.begin(), r.end()};
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct TriCase {
  const char* name;
  std::vector<Vector2> points;
  std::vector<int32_t> indices;
};

class Triangulation : public ::testing::TestWithParam<TriCase> {};

TEST_P(Triangulation, CutsEarsInTheDocumentedOrder) {
  const TriCase& c = GetParam();
  EXPECT_EQ(Fast(c.points), c.indices);
  EXPECT_EQ(Slow(c.points), c.indices) << "the reference disagrees";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Triangulation,
    ::testing::Values(TriCase{"SquareCounterClockwise", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {3, 2, 1, 1, 0, 3}},
                      TriCase{"SquareClockwise", {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, {0, 1, 2, 2, 3, 0}},
                      TriCase{"ConcavePentagon", {{0, 0}, {2, 0}, {2, 2}, {1, 1}, {0, 2}}, {3, 1, 0, 0, 4, 3, 3, 2, 1}},
                      TriCase{"Collinear", {{0, 0}, {1, 0}, {2, 0}}, {}}, TriCase{"TwoPoints", {{0, 0}, {1, 0}}, {}},
                      TriCase{"Empty", {}, {}},
                      // Corner 4 sits on corner 1: every ear touching (1, 0) is blocked, so the
                      // cut stops early and the partial list comes out unreversed.
                      TriCase{"CoincidentCorner", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {1, 0}, {0, 2}}, {}},
                      // Found by fuzzing: corners at infinity make the extent infinite and its
                      // ratio NaN, which once sized the corner grid. The corpus file's points.
                      TriCase{"InfiniteExtentFromFuzzing",
                              {{3, kInf},
                               {6.16297545e-33f, kNaN},
                               {kNaN, kNaN},
                               {kNaN, kNaN},
                               {kNaN, kNaN},
                               {kNaN, 1},
                               {-kInf, kNaN},
                               {kNaN, kNaN},
                               {kNaN, kNaN},
                               {kNaN, kNaN},
                               {kNaN, kNaN},
                               {kNaN, kNaN},
                               {kNaN, kNaN},
                               {kNaN, 2.35098856e-38f}},
                              {2, 6, 10, 10, 0, 2, 2, 4, 6, 6, 8, 10, 10, 12, 0,  0,  1,  2,
                               2, 3, 4,  4,  5, 6, 6, 7, 8, 8, 9, 10, 10, 11, 12, 12, 13, 0}},
                      // The same fault in three corners.
                      TriCase{"CornersAtBothInfinities", {{-kInf, 0}, {kInf, 1}, {0, kInf}}, {1, 2, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Triangulation, FullCutGivesNMinusTwoTrianglesCoveringTheArea) {
  // A traced disc: integer corners, long straight stretches.
  const int R = 20, S = 2 * R + 3;
  Quorvel::BoolArray m(static_cast<size_t>(S * S));
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x)
      m[static_cast<size_t>(x + y * S)] = (x - R - 1) * (x - R - 1) + (y - R - 1) * (y - R - 1) <= R * R;
  std::vector<Vector2> pts;
  for (auto p : Quorvel::ColorUtil::GetOutLine(m, {S, S}))
    pts.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
  auto tri = Fast(pts);
  ASSERT_EQ(tri.size(), 3 * (pts.size() - 2));
  double area = 0, polygon = 0;
  for (size_t i = 0; i < tri.size(); i += 3) {
    Vector2 a = pts[tri[i]], b = pts[tri[i + 1]], c = pts[tri[i + 2]];
    const double t = 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    EXPECT_LT(t, 0) << "triangle " << i / 3 << " is not clockwise";
    area -= t;
  }
  for (size_t q = 0, p = pts.size() - 1; q < pts.size(); p = q++)
    polygon += 0.5 * (pts[p].x * pts[q].y - pts[q].x * pts[p].y);
  EXPECT_NEAR(area, std::fabs(polygon), 1e-6);
  EXPECT_EQ(tri, Slow(pts));
}

// Random polygons of every kind against the literal rule: simple star-shaped ones, random
// (mostly self-intersecting) ones, integer and float corners, repeated and collinear corners,
// slivers, and coordinates far from the origin.
TEST(TriangulationProperty, RandomPolygonsMatchTheLiteralRule) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int round = 0; round < 3000; ++round) {
    const int kind = round % 6;
    const int n = std::uniform_int_distribution<int>(3, round % 50 == 0 ? 400 : 40)(rng);
    std::vector<Vector2> pts;
    const float offset = kind == 5 ? 1e5f : 0.0f;
    for (int i = 0; i < n; ++i) {
      Vector2 p;
      if (kind <= 1 || kind == 5) { // star-shaped around the origin: simple
        const float angle = 6.2831853f * (static_cast<float>(i) + 0.8f * unit(rng)) / static_cast<float>(n);
        const float r = 1.0f + 3.0f * unit(rng);
        p = {r * std::cos(angle), r * std::sin(angle)};
        if (kind == 1) p = {std::round(p.x * 4), std::round(p.y * 4)};
      } else if (kind == 2) { // random integer points: self-intersecting, repeats, collinear runs
        p = {static_cast<float>(std::uniform_int_distribution<int>(0, 6)(rng)),
             static_cast<float>(std::uniform_int_distribution<int>(0, 6)(rng))};
      } else if (kind == 3) { // random float points
        p = {unit(rng) * 10, unit(rng) * 10};
      } else { // slivers: almost on one line
        p = {unit(rng) * 10, unit(rng) * 1e-4f};
      }
      pts.push_back(p + Vector2(offset, offset));
    }
    if (round % 5 == 0 && n > 3) pts[static_cast<size_t>(n / 2)] = pts[0]; // a repeated corner
    if (round % 2 == 1) std::reverse(pts.begin(), pts.end());
    ASSERT_EQ(Fast(pts), Slow(pts)) << "round " << round << " kind " << kind << " n " << n;
  }
}

} // namespace
