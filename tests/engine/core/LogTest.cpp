/*
 * Checks text formatting with numbered placeholders, and the bounds and repeatability of the
 * random generator.
 */
#include "engine/core/Log.hpp"

#include <gtest/gtest.h>

#include "engine/core/Time.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

TEST(LogFormat, NumberedPlaceholdersAndBooleans) {
  EXPECT_EQ(text::Format("loaded:{0} Valid:{1} Loaded:{2}", "MainScene", true, false),
            "loaded:MainScene Valid:True Loaded:False");
  EXPECT_EQ(text::Format("{1}{0}{1}", 1, "x"), "x1x");
  EXPECT_EQ(text::Format("{{literal}} {0}", 2.5f), "{literal} 2.5");
  // Placeholders count from zero, so with a single argument only {0} exists.
  EXPECT_THROW(text::Format("{1}", 1), FormatError);
  EXPECT_THROW(text::Format("{x}", 1), FormatError);
}

class RandomTest : public testing_support::EngineFixture {};

TEST_F(RandomTest, RangesAndSeeding) {
  Random::InitState(7);
  std::vector<int> first;
  bool sawMax = false, sawMin = false;
  // With 20 possible integers, 2000 draws are ample to meet both ends, and the fixed seed keeps
  // the outcome the same on each run.
  for (int i = 0; i < 2000; ++i) {
    int v = Random::Range(-10, 10);
    ASSERT_GE(v, -10);
    ASSERT_LT(v, 10) << "the upper bound is excluded";
    sawMin |= v == -10;
    sawMax |= v == 9;
    if (i < 20) first.push_back(v);
    float f = Random::Range(-1.5f, 1.5f);
    ASSERT_GE(f, -1.5f);
    ASSERT_LE(f, 1.5f);
  }
  EXPECT_TRUE(sawMin && sawMax);
  EXPECT_EQ(Random::Range(5, 5), 5);
  Random::InitState(7);
  for (int v : first) {
    EXPECT_EQ(Random::Range(-10, 10), v);
    // The result is dropped on purpose: the first pass drew a float after each integer, and the
    // replay must consume the same sequence to stay in step.
    Random::Range(-1.5f, 1.5f);
  }
}

} // namespace
