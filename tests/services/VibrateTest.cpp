/*
 * Checks which vibration call a pulse ends in, given the Android API level, the amplitude, the
 * mute state and whether the Java bridge is attached. Evidence comes from the recorded Java calls,
 * the captured log and the engine's own vibration counter. The platform class keeps what it read
 * from the device in static state, so a test that changes the API level has to reset and
 * initialize it again before the next pulse.
 */
#include "services/Vibrate.hpp"

#include <gtest/gtest.h>

#include "engine/platform/Device.hpp"
#include "tests/services/JavaFixture.hpp"

using Quorvel::VibrateManager;
using Quorvel::VibratePlatform;

namespace {

using VibrateTest = JavaFixture;

TEST_F(VibrateTest, FirstPulseReadsTheDeviceOnceThenUsesTheOneShotEffect) {
  SetSdk(30);
  VibratePlatform::PlayOneShot();
  VibratePlatform::PlayOneShot();
  EXPECT_EQ(VibratePlatform::android_version.get(), 30);
  EXPECT_EQ(log->infoLines(), (std::vector<std::string>{"AndroidVersion:30", "AndroidVersion:30"}));
  // The vibrator service is looked up once for the two pulses, while the effect object is built
  // again for each.
  EXPECT_EQ(Calls(), "Context.getSystemService(String vibrator)\n"
                     "VibrationEffect.createOneShot(long 10, int 255)\n"
                     "Vibrator.vibrate(VibrationEffect OneShot(10,255))\n"
                     "VibrationEffect.createOneShot(long 10, int 255)\n"
                     "Vibrator.vibrate(VibrationEffect OneShot(10,255))");
}

TEST_F(VibrateTest, ApiLevelChoosesTheCall) {
  // The two levels sit on either side of the boundary: VibrationEffect exists from API 26, so 25
  // has to use the plain duration call.
  struct Case {
    int api;
    std::string calls;
  } cases[] = {
      {25, "Vibrator.vibrate(long 10)"},
      {26, "VibrationEffect.createOneShot(long 10, int 255)\nVibrator.vibrate(VibrationEffect OneShot(10,255))"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.api);
    // The order matters: the reset drops the level kept from the previous case, the new level must
    // be in place before it is read, and clearing the calls last removes the setup calls from the
    // comparison.
    VibratePlatform::Reset();
    SetSdk(c.api);
    VibratePlatform::Initialize();
    ClearCalls();
    log->Clear();
    VibratePlatform::PlayOneShot();
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_EQ(log->infoLines(), std::vector<std::string>{"AndroidVersion:" + std::to_string(c.api)});
  }
}

TEST_F(VibrateTest, NonPositiveAmplitudeAndMuteBypassTheBridge) {
  for (int amplitude : {0, -3}) {
    VibratePlatform::Amplitude_Android = amplitude;
    int before = eng::Handheld::vibrateCount();
    VibratePlatform::PlayOneShot();
    EXPECT_EQ(eng::Handheld::vibrateCount(), before + 1) << "the default vibration";
  }
  EXPECT_FALSE(VibratePlatform::initialized()) << "the default path never touches Java";
  // A positive amplitude is put back so that mute is the one reason for the silence checked below.
  VibratePlatform::Amplitude_Android = 255;
  std::vector<bool> heard;
  auto sub = VibrateManager::MuteAsObservable().Subscribe([&](bool m) { heard.push_back(m); });
  VibrateManager::SetMute(true);
  VibrateManager::SetMute(true);
  VibrateManager::PlayOneShot();
  // The subscriber gets the current value, false, as soon as it subscribes. The second
  // SetMute(true) changes nothing and sends nothing.
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));
  EXPECT_EQ(Calls(), "");
  EXPECT_TRUE(log->infoLines().empty());
  VibrateManager::SetMute(false);
  VibrateManager::PlayOneShot();
  EXPECT_EQ(log->infoLines().size(), 1u);
}

TEST_F(VibrateTest, WithoutTheBridgeThePulseIsADesktopRumble) {
  eng::java::JavaBridge::Detach();
  int before = eng::Handheld::vibrateCount();
  EXPECT_NO_THROW(VibratePlatform::PlayOneShot());
  EXPECT_EQ(eng::Handheld::vibrateCount(), before + 1);
  EXPECT_TRUE(log->infoLines().empty());
  // Undoes the detach, which was a static call and so is not tied to this test's fixture object.
  eng::java::StartEmbeddedJvm(QUORVEL_STANDIN_CLASSES);
}

} // namespace
