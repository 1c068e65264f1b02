/*
 * Checks that initialisation started through the SDK facade completes in a later frame, with the
 * callback run from Step and not from Init. FB::Use selects the implementation behind the static
 * calls, with null choosing the desktop one, and that choice is shared by the tests, so the
 * fixture resets it after each.
 */
#include "engine/platform/Sdk.hpp"

#include <gtest/gtest.h>

#include "tests/common/EngineFixture.hpp"

using eng::sdk::FacebookSdkDouble;
using eng::sdk::FB;

namespace {

class SdkTest : public testing_support::EngineFixture {
protected:
  void TearDown() override {
    FB::Use(nullptr);
    EngineFixture::TearDown();
  }
};

TEST_F(SdkTest, DesktopInitialisationSucceedsInALaterFrameAndLogsEveryCall) {
  FB::Use(nullptr);
  int completed = 0;
  FB::Init([&] { ++completed; });
  EXPECT_FALSE(FB::IsInitialized());
  EXPECT_EQ(completed, 0) << "the callback must not run inside Init";
  Step();
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(FB::IsInitialized());
  FB::ActivateApp();
  eng::sdk::GameAnalytics::Initialize();
  // The two IsInitialized queries above are logged too, so the list also fixes their order around
  // the completion.
  EXPECT_EQ(log->ChannelLines("sdk"),
            (std::vector<std::string>{"FB.Init", "FB.IsInitialized: False", "FB.Init complete",
                                      "FB.IsInitialized: True", "FB.ActivateApp", "GameAnalytics.Initialize"}));
  EXPECT_TRUE(log->infoLines().empty());
}

TEST_F(SdkTest, FailingDoubleReportsNotInitialisedAfterItsCallback) {
  auto sdk = std::make_shared<FacebookSdkDouble>();
  sdk->outcome = FacebookSdkDouble::Outcome::Fail;
  FB::Use(sdk);
  // Starts as the opposite of the expected value, so a callback that never runs fails the test
  // too.
  bool initialisedInCallback = true;
  FB::Init([&] { initialisedInCallback = FB::IsInitialized(); });
  Step(2);
  EXPECT_FALSE(initialisedInCallback);
  EXPECT_FALSE(FB::IsInitialized());
  EXPECT_EQ(sdk->initCalls, 1);
}

TEST_F(SdkTest, ReplacedSdkNeverFinishesItsPendingInitialisation) {
  FB::Use(nullptr);
  int completed = 0;
  FB::Init([&] { ++completed; });
  FB::Use(std::make_shared<FacebookSdkDouble>()); // the desktop object is gone before its frame comes
  Step(2);
  EXPECT_EQ(completed, 0);
}

} // namespace
