// Screen metrics (ScreenUtil) on the phone of the examples.
#include <gtest/gtest.h>

#include "engine/core/Screen.hpp"
#include "tests/toolkit/ToolkitUiFixture.hpp"
#include "toolkit/SafeArea.hpp"
#include "toolkit/ScreenUtil.hpp"

using namespace eng;
using namespace Quorvel;
using toolkit_tests::ToolkitUiTest;

namespace {

TEST_F(ToolkitUiTest, ScreenMetricsOfThePhoneExample) {
  EXPECT_EQ(ScreenUtil::SafeAreaLeft(), 0);
  EXPECT_EQ(ScreenUtil::SafeAreaRight(), 0);
  EXPECT_EQ(ScreenUtil::SafeAreaBottom(), 50);
  EXPECT_EQ(ScreenUtil::SafeAreaTop(), 75);
  EXPECT_FLOAT_EQ(ScreenUtil::AspectRatio(), 0.5f);
  EXPECT_EQ(ScreenUtil::Center(), Vector2(500, 1000));
  EXPECT_EQ(ScreenUtil::ScaleFactor(), 1);
  EXPECT_FLOAT_EQ(SafeAreaView::BottomSize(), 125);

  // Turned: the cached size stays, the insets follow the screen.
  Screen::SetSize(2000, 1000);
  Screen::SetSafeArea({60, 0, 1880, 1000});
  EXPECT_EQ(ScreenUtil::Size(), Vector2Int(1000, 2000));
  EXPECT_EQ(ScreenUtil::SafeAreaRight(), 60);
  EXPECT_EQ(ScreenUtil::SafeAreaTop(), 0);
}

} // namespace
