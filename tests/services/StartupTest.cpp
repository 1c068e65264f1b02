// The start-up hook, each case in a fresh child process, as the program starts on a device.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/platform/Sdk.hpp"
#include "services/Register.hpp"
#include "tests/common/EngineFixture.hpp"

using eng::sdk::FacebookSdkDouble;

namespace {

// Each case runs its checks inside the child, where failed test assertions would not reach the
// parent. They go through Check() instead, and the child ends with `failures` as its exit code, so
// 0 means that all of them held.
class StartupTest : public testing_support::EngineFixture {
protected:
  // Checks collected in the child; each failure is written to stderr and counted in the exit code.
  void Check(bool ok, const std::string& what) {
    // Carries on after a failure, so one run of the child reports each check that went wrong.
    if (ok) return;
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    ++failures;
  }
  // Puts each line in brackets and joins them, so one comparison covers the wording, the order and
  // the absence of extra lines.
  std::string Lines() const {
    std::string s;
    for (auto& l : log->infoLines()) s += "[" + l + "]";
    return s;
  }
  // Registers the services (and with them the hook), runs the hooks twice and some frames.
  void Start(std::shared_ptr<FacebookSdkDouble> fb, std::shared_ptr<eng::sdk::GameAnalyticsDouble> ga) {
    // The doubles must be in place before the hooks run. The caller keeps its shared pointer and
    // reads the call counts from it afterwards.
    eng::sdk::FB::Use(fb);
    eng::sdk::GameAnalytics::Use(ga);
    services_module::RegisterTypes();
    services_module::RegisterTypes(); // registering twice must not run the hook twice
    RunStartupHooks();
    RunStartupHooks();
  }
  int failures = 0;
};

// "FB!!" is logged before the ad manager and GameAnalytics lines, and both of those appear while
// activation is still at 0. So the hook starts the SDK and moves on, and the two frames that
// follow let initialisation complete and activate it.
TEST_F(StartupTest, SdkNotYetInitialisedStartsItAndGoesOnWithoutWaiting) {
  EXPECT_EXIT(
      {
        auto fb = std::make_shared<FacebookSdkDouble>();
        auto ga = std::make_shared<eng::sdk::GameAnalyticsDouble>();
        Start(fb, ga);
        Check(Lines() == "[RuntimeInitializer::InitializeBeforeSceneLoad() called.][FB!!]"
                         "[RuntimeInitializer: AdManager][GA init!!]",
              "log order: " + Lines());
        Check(fb->initCalls == 1 && fb->activateCalls == 0, "Init once, no activation before it completes");
        Check(ga->initializeCalls == 1, "GameAnalytics initialised once");
        Step(2);
        Check(fb->activateCalls == 1, "activation once initialisation has completed");
        Check(!log->Contains("Failed to Initialize the Facebook SDK"), "no failure line");
        std::_Exit(failures);
      },
      ::testing::ExitedWithCode(0), "");
}

// With the SDK ready from the start, the "FB!!" line is missing and the activation is counted
// without running a frame.
TEST_F(StartupTest, SdkAlreadyInitialisedOnlyRecordsAnActivation) {
  EXPECT_EXIT(
      {
        auto fb = std::make_shared<FacebookSdkDouble>();
        fb->startsInitialized = true;
        Start(fb, std::make_shared<eng::sdk::GameAnalyticsDouble>());
        Check(Lines() == "[RuntimeInitializer::InitializeBeforeSceneLoad() called.][RuntimeInitializer: AdManager]"
                         "[GA init!!]",
              "log order: " + Lines());
        Check(fb->initCalls == 0 && fb->activateCalls == 1, "no Init, one activation");
        std::_Exit(failures);
      },
      ::testing::ExitedWithCode(0), "");
}

// Three frames are one more than the successful case is given, so a retry has time to show up as a
// second Init or a second failure line.
TEST_F(StartupTest, FailedInitialisationIsLoggedAndNotRetried) {
  EXPECT_EXIT(
      {
        auto fb = std::make_shared<FacebookSdkDouble>();
        fb->outcome = FacebookSdkDouble::Outcome::Fail;
        Start(fb, std::make_shared<eng::sdk::GameAnalyticsDouble>());
        Step(3);
        Check(log->Count("Failed to Initialize the Facebook SDK") == 1, "one failure line: " + Lines());
        Check(fb->initCalls == 1 && fb->activateCalls == 0, "no retry, no activation");
        std::_Exit(failures);
      },
      ::testing::ExitedWithCode(0), "");
}

} // namespace
