// Screen metrics (ScreenUtil) on the phone of the examples.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Registry.hpp"
#include "engine/core/Screen.hpp"
#include "engine/input/Camera.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/render/Texture2D.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/DeviceProfiles.hpp"
#include "engine/ui/Layout.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiTypes.hpp"
#include "tests/common/EngineFixture.hpp"
#include "tests/toolkit/ToolkitUiFixture.hpp"
#include "toolkit/ButtonMultiGraphic.hpp"
#include "toolkit/ComponentExtension.hpp"
#include "toolkit/RectTransformExtension.hpp"
#include "toolkit/Register.hpp"
#include "toolkit/RoundRect.hpp"
#include "toolkit/SafeArea.hpp"
#include "toolkit/ScreenUtil.hpp"
#include "toolkit/ValueHelpers.hpp"

using namespace eng;
using namespace Quorvel;
using RTE = Quorvel::RectTransformExtension;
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
