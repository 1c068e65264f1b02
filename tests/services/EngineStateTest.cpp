// What the toolkit and the services hold belongs to the engine that runs: a second engine made
// after the first finds nothing of it.
#include <gtest/gtest.h>

#include "engine/core/Registry.hpp"
#include "engine/core/Screen.hpp"
#include "engine/platform/Sdk.hpp"
#include "services/Register.hpp"
#include "services/Vibrate.hpp"
#include "tests/common/EngineFixture.hpp"
#include "toolkit/ScreenUtil.hpp"
#include "toolkit/Singleton.hpp"

using namespace eng;
using Quorvel::ScreenUtil;
using Quorvel::VibrateManager;
using Quorvel::VibratePlatform;

namespace {

// The component kind of singleton: Instance() gives a live object only once a scene that contains
// one has been loaded.
class Keeper : public Quorvel::SingletonComponent<Keeper> {};

// The data kind of singleton, which needs no scene. It counts its Initialize calls, so a leftover
// object and a repeated initialisation can both be noticed.
class Notes : public Quorvel::Singleton<Notes> {
public:
  int initialized = 0;
  void Initialize() override { ++initialized; }
};

// The start-up hook logs this line when it runs, so counting it in the log counts the runs.
constexpr const char* kHookLine = "RuntimeInitializer::InitializeBeforeSceneLoad() called.";

class EngineState : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    UseSdkDoubles();
  }
  // Needed once for each engine and before the hooks run, because the start-up hook starts both of
  // these SDKs.
  static void UseSdkDoubles() {
    sdk::FB::Use(std::make_shared<sdk::FacebookSdkDouble>());
    sdk::GameAnalytics::Use(std::make_shared<sdk::GameAnalyticsDouble>());
  }
  // The scene names the component by text, so the type has to be registered before the scene is
  // loaded.
  void LoadKeeper() {
    TypeRegistry::Get().Add<Keeper>("Keeper");
    LoadScene("s", R"({"objects": [{"name": "K", "components": [{"type": "Keeper"}]}]})");
  }
};

TEST_F(EngineState, ASecondEngineFindsNothingOfTheFirst) {
  // The first engine: a tall screen read once, mute on with a listener, a softer pulse, both
  // kinds of singleton, and the start-up hook registered and run.
  Screen::SetSize(1000, 2000);
  // This first read matters: it lets ScreenUtil take in the old size, which the second engine must
  // not report.
  ASSERT_EQ(ScreenUtil::Size(), Vector2Int(1000, 2000));
  std::vector<bool> heardByFirst;
  // Subscribing delivers the current value at once, hence the leading false in the list below. The
  // subscription is not disposed before the restart, so later silence comes from the restart.
  DisposablePtr firstListener = VibrateManager::MuteAsObservable().Subscribe([&](bool m) { heardByFirst.push_back(m); });
  VibrateManager::SetMute(true);
  // Both values differ from the defaults of 255 and 10 expected after the restart, so a leftover
  // would show.
  VibratePlatform::Amplitude_Android = 0;
  VibratePlatform::DurationMilliSecond_Android = 40;
  LoadKeeper();
  ASSERT_TRUE(Keeper::Instance().isAlive());
  ASSERT_EQ(Notes::Instance()->initialized, 1);
  services_module::RegisterTypes();
  RunStartupHooks();
  ASSERT_EQ(log->Count(kHookLine), 1);

  RestartEngine();
  UseSdkDoubles();
  Screen::SetSize(500, 800);
  EXPECT_EQ(ScreenUtil::Size(), Vector2Int(500, 800)) << "the size is read again";
  // Width over height: 500 / 800.
  EXPECT_FLOAT_EQ(ScreenUtil::AspectRatio(), 0.625f);
  EXPECT_FALSE(VibrateManager::Mute());
  EXPECT_EQ(VibratePlatform::Amplitude_Android.get(), 255);
  EXPECT_EQ(VibratePlatform::DurationMilliSecond_Android.get(), 10);
  EXPECT_FALSE(VibratePlatform::initialized());
  // If the first engine's listener were still attached, this would add a third entry to its list.
  VibrateManager::SetMute(true);
  EXPECT_EQ(heardByFirst, (std::vector<bool>{false, true})) << "the first engine's listener is not told";

  // RegisterTypes has not been called for this engine, so there should be no hook to run. The log
  // is new as well, or the first engine's line would be counted.
  RunStartupHooks();
  EXPECT_EQ(log->Count(kHookLine), 0) << "the hook was registered in the first engine only";

  // Asked before the second engine loads its own Keeper, so a live one could only come from the
  // first.
  EXPECT_FALSE(Keeper::Instance().isAlive()) << "no instance carried over";
  LoadKeeper();
  EXPECT_TRUE(Keeper::Instance().isAlive());
  Ref<Notes> notes = Notes::Instance();
  EXPECT_EQ(notes->initialized, 1) << "a new data singleton, initialised once";
}

TEST_F(EngineState, TheStartupHookRegisteredInEachEngineRunsOnceInEach) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    if (round > 0) {
      RestartEngine();
      UseSdkDoubles();
    }
    // Registering twice and running twice must still give one run. In the second round the counts
    // are 1 and not 2, since the log starts again with the engine.
    services_module::RegisterTypes();
    services_module::RegisterTypes();
    RunStartupHooks();
    RunStartupHooks();
    EXPECT_EQ(log->Count(kHookLine), 1);
    EXPECT_EQ(log->Count("GA init!!"), 1);
  }
}

} // namespace
