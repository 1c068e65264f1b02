#include "toolkit/image/ColorUtil.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "ImageTestSupport.hpp"
#include "LiteralImage.hpp"
#include "engine/core/Errors.hpp"
#include "engine/core/Log.hpp"

using Quorvel::BoolArray;
using Quorvel::ColorUtil;
using AreaType = ColorUtil::AreaType;
using eng::Vector2Int;
using image_test::Draw;

namespace {

TEST(AlphaMask, PartlyTransparentIsTrueInBothMasks) {
  const std::vector<eng::Color> px = {{1, 1, 1, 0}, {1, 1, 1, 0.5f}, {1, 1, 1, 1}, {0, 0, 0, 1e-7f}};
  EXPECT_EQ(ColorUtil::GetAlphaBinary(px), (BoolArray{false, true, true, true}));
  EXPECT_EQ(ColorUtil::GetInverseAlphasBinary(px), (BoolArray{true, true, false, true}));
}

struct LabelCase {
  const char* name;
  AreaType type;
  std::vector<std::string> mask; // top row first
  std::vector<uint16_t> labels;  // in index order (bottom row first)
};

class Labelling : public ::testing::TestWithParam<LabelCase> {};

TEST_P(Labelling, MatchesTheTwoPassRule) {
  const LabelCase& c = GetParam();
  auto m = Draw(c.mask);
  EXPECT_EQ(ColorUtil::CreateGroupArea(c.type, m.cells, m.size), c.labels);
  EXPECT_EQ(literal::CreateGroupArea(c.type, m.cells.data(), m.size), c.labels) << "the reference disagrees";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Labelling,
    ::testing::Values(LabelCase{"AllFalse", AreaType::Near8, {"...", "..."}, {0, 0, 0, 0, 0, 0}},
                      // Label 2, given to (2, 0), is merged into 1 by the row above.
                      LabelCase{"Near4MergedLabel", AreaType::Near4, {"###", "#.#"}, {1, 0, 1, 1, 1, 1}},
                      // Label 2 is absorbed and leaves a gap: the right region keeps 3.
                      LabelCase{
                          "Near4GapInLabels", AreaType::Near4, {"###.#", "#.#.#"}, {1, 0, 1, 0, 3, 1, 1, 1, 0, 3}},
                      // (1, 0) and (0, 1) touch at the corner that Near8 does not consult.
                      LabelCase{"Near8AntiDiagonalStaysApart", AreaType::Near8, {"#.", ".#"}, {0, 1, 2, 0}},
                      LabelCase{"Near8DiagonalJoins", AreaType::Near8, {".#", "#."}, {1, 0, 0, 1}},
                      LabelCase{"Near4DiagonalStaysApart", AreaType::Near4, {".#", "#."}, {1, 0, 0, 2}},
                      LabelCase{"UnknownTypeLabelsNothing", static_cast<AreaType>(7), {"##", "##"}, {0, 0, 0, 0}},
                      // A U shape: its two arms get 1 and 2 and join at the top row; a later region gets 3.
                      LabelCase{"ArmsJoinLate",
                                AreaType::Near4,
                                {"###.#", "#.#..", "#.#.."},
                                {1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 1, 1, 0, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Labelling, EmptyGridGivesNoCells) { EXPECT_TRUE(ColorUtil::CreateGroupArea(AreaType::Near8, {}, {0, 5}).empty()); }

TEST(Labelling, BadGridsAreRefusedWithTheirSizes) {
  BoolArray three(3);
  try {
    ColorUtil::CreateGroupArea(AreaType::Near4, three, {2, 2});
    FAIL() << "a short mask was accepted";
  } catch (const eng::ArgumentError& e) {
    EXPECT_NE(std::string(e.what()).find("has 3 cells, a 2 x 2 grid needs 4"), std::string::npos) << e.what();
  }
  EXPECT_THROW(ColorUtil::CreateGroupArea(AreaType::Near4, three, {-1, 3}), eng::ArgumentError);
  EXPECT_THROW(ColorUtil::GetOutLine(three, {4, 1}), eng::ArgumentError);
}

// One row of isolated cells: every true cell takes a fresh label.
BoolArray Dotted(int trueCells) {
  BoolArray m(static_cast<size_t>(2 * trueCells));
  for (int i = 0; i < trueCells; ++i) m[static_cast<size_t>(2 * i)] = true;
  return m;
}

TEST(Labelling, SixteenBitLabelsRunOutWithAClearError) {
  BoolArray fits = Dotted(0xFFFE);
  auto labels = ColorUtil::CreateGroupArea(AreaType::Near4, fits, {2 * 0xFFFE, 1});
  EXPECT_EQ(labels[2 * (0xFFFE - 1)], 0xFFFE);

  BoolArray tooMany = Dotted(0xFFFF);
  try {
    ColorUtil::CreateGroupArea(AreaType::Near8, tooMany, {2 * 0xFFFF, 1});
    FAIL() << "65535 labels were accepted";
  } catch (const eng::ArgumentError& e) {
    EXPECT_NE(std::string(e.what()).find("needs more than 65534 provisional labels"), std::string::npos) << e.what();
  }
}

struct OutlineCase {
  const char* name;
  std::vector<std::string> mask;
  std::vector<Vector2Int> outline;
  const char* error; // the error line, or null
};

class Outline : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(Outline, WalksClockwiseFromTheFirstCell) {
  const OutlineCase& c = GetParam();
  auto m = Draw(c.mask);
  eng::LogCapture log;
  EXPECT_EQ(ColorUtil::GetOutLine(m.cells, m.size), c.outline);
  if (c.error)
    EXPECT_EQ(log.errorLines(), std::vector<std::string>{c.error});
  else
    EXPECT_TRUE(log.entries().empty());
  log.Clear();
  EXPECT_EQ(literal::GetOutLine(m.cells.data(), m.size), c.outline) << "the reference disagrees";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Outline,
    ::testing::Values(
        OutlineCase{"Empty", {"...", "..."}, {}, "Out of Check"},
        OutlineCase{"SingleCell", {"...", ".#."}, {}, "Out of Check"},
        // The first search never looks right of the start cell.
        OutlineCase{"Row", {"###"}, {}, "Out of Check"},
        OutlineCase{"Square2", {"##", "##"}, {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, nullptr},
        OutlineCase{"Square3",
                    {"###", "###", "###"},
                    {{0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}, {0, 0}},
                    nullptr},
        // Up the left column into a dead end at (0, 2): the way back is never tried.
        OutlineCase{"DeadEnd", {"#..", "#..", "###"}, {{0, 1}, {0, 2}}, "Out of Check"},
        // A ring whose walk crosses itself: the 13th step would close it, but the
        // step count is checked first.
        OutlineCase{
            "StepLimitBeforeClosing",
            {"####", "#..#", "#.##"},
            {{0, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {3, 1}, {3, 0}, {2, 0}, {3, 1}, {2, 2}, {1, 2}, {0, 1}, {0, 0}},
            "Out of Check2"},
        OutlineCase{"DiagonalStepBack", {"#.", "##"}, {{0, 1}, {1, 0}, {0, 0}}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Outline, FirstPositionScansRowsFromTheBottom) {
  auto m = Draw({"#...", "..#.", "...."});
  EXPECT_EQ(ColorUtil::GetFirstPosition(m.cells, m.size), Vector2Int(2, 1));
  EXPECT_EQ(ColorUtil::GetFirstPosition(BoolArray(6), {3, 2}), Vector2Int(-1, -1));
}

// Random masks of many densities and shapes against the literal rules: labels for both
// neighbourhoods, first positions and outlines with their log lines.
TEST(ImageProperty, RandomMasksMatchTheLiteralRules) {
  std::mt19937 rng(20261222);
  for (int round = 0; round < 4000; ++round) {
    const int W = std::uniform_int_distribution<int>(1, round % 10 == 0 ? 150 : 14)(rng);
    const int H = std::uniform_int_distribution<int>(1, 14)(rng);
    const double density = std::uniform_real_distribution<double>(0.05, 0.95)(rng);
    std::bernoulli_distribution on(density);
    BoolArray m(static_cast<size_t>(W * H));
    for (auto& c : m) c = on(rng);
    // Whole-row runs cross the 64-cell blocks of the fast scan.
    if (round % 7 == 0)
      for (int x = 0; x < W; ++x) m[static_cast<size_t>(x)] = true;
    const Vector2Int size{W, H};
    for (AreaType type : {AreaType::Near8, AreaType::Near4})
      ASSERT_EQ(ColorUtil::CreateGroupArea(type, m, size), literal::CreateGroupArea(type, m.data(), size))
          << "round " << round << " type " << static_cast<int>(type);
    ASSERT_EQ(ColorUtil::GetFirstPosition(m, size), literal::GetFirstPosition(m.data(), size));
    eng::LogCapture fast;
    auto got = ColorUtil::GetOutLine(m, size);
    auto fastLog = fast.errorLines();
    fast.Clear();
    eng::LogCapture slow;
    auto want = literal::GetOutLine(m.data(), size);
    ASSERT_EQ(got, want) << "round " << round;
    ASSERT_EQ(fastLog, slow.errorLines()) << "round " << round;
  }
}

// Grids of several megabytes take their storage from large mapped pages rather than the
// allocator: they start zeroed and copy, move and label as small ones do.
TEST(ImageProperty, LargeGridsStartZeroedAndLabelAsSmallOnes) {
  const int W = 1500, H = 1500; // a 2.25 MB mask (from the allocator), 4.5 MB of labels (mapped)
  BoolArray m(static_cast<size_t>(W) * H);
  ASSERT_TRUE(std::all_of(m.begin(), m.end(), [](bool c) { return !c; }));
  std::mt19937 rng(7);
  for (int blob = 0; blob < 40; ++blob) {
    const int cx = static_cast<int>(rng() % W), cy = static_cast<int>(rng() % H), r = 5 + static_cast<int>(rng() % 60);
    for (int y = std::max(0, cy - r); y < std::min(H, cy + r); ++y)
      for (int x = std::max(0, cx - r); x < std::min(W, cx + r); ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) m[static_cast<size_t>(x + y * W)] = true;
  }
  for (AreaType type : {AreaType::Near8, AreaType::Near4}) {
    Quorvel::LabelArray labels = ColorUtil::CreateGroupArea(type, m, {W, H});
    ASSERT_EQ(labels, literal::CreateGroupArea(type, m.data(), {W, H})) << static_cast<int>(type);
    const Quorvel::LabelArray copy = labels;
    Quorvel::LabelArray moved = std::move(labels);
    EXPECT_EQ(copy, moved);
    EXPECT_TRUE(labels.empty()); // NOLINT(bugprone-use-after-move): a moved-from grid is empty
  }
  const Quorvel::LabelArray fresh(static_cast<size_t>(W) * H);
  EXPECT_TRUE(std::all_of(fresh.begin(), fresh.end(), [](uint16_t l) { return l == 0; }));
}

} // namespace

#ifdef QUORVEL_HAVE_OPENCV
#include <map>
#include <opencv2/imgproc.hpp>

namespace {

// Near4 regions are plain 4-connected components: they must be OpenCV's, label for label up to
// renaming (Near8 leaves out one diagonal, so only Near4 compares).
TEST(ImageProperty, Near4RegionsAreOpenCvsFourWayComponents) {
  std::mt19937 rng(4);
  for (int round = 0; round < 300; ++round) {
    const int W = std::uniform_int_distribution<int>(1, 130)(rng), H = std::uniform_int_distribution<int>(1, 60)(rng);
    std::bernoulli_distribution on(std::uniform_real_distribution<double>(0.2, 0.8)(rng));
    BoolArray m(static_cast<size_t>(W * H));
    for (auto& c : m) c = on(rng);
    auto ours = ColorUtil::CreateGroupArea(AreaType::Near4, m, {W, H});
    cv::Mat img(H, W, CV_8U, m.data()), theirs;
    cv::connectedComponents(img, theirs, 4, CV_32S);
    std::map<uint16_t, int> toTheirs;
    std::map<int, uint16_t> toOurs;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const uint16_t a = ours[static_cast<size_t>(x + y * W)];
        const int b = theirs.at<int>(y, x);
        ASSERT_EQ(a == 0, b == 0) << "round " << round;
        if (a == 0) continue;
        ASSERT_EQ(toTheirs.emplace(a, b).first->second, b) << "round " << round << " cell " << x << "," << y;
        ASSERT_EQ(toOurs.emplace(b, a).first->second, a) << "round " << round << " cell " << x << "," << y;
      }
  }
}

} // namespace
#endif
