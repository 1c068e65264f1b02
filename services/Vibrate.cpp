/*
 * Plays a single vibration in one of three ways: a plain one when the amplitude is not positive, a
 * rumble without the Java bridge, or the Android vibrator. The Java handles are fetched on first
 * use and kept until Reset, after which the next use fetches them again.
 */
#include "services/Vibrate.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/Device.hpp"

namespace Quorvel {

using eng::java::JavaBridge;
using eng::java::JavaClass;

void VibratePlatform::Initialize() {
  if (initialized_) return;
  playerClass = JavaClass(eng::java::kPlayerClass);
  currentActivity = playerClass->GetStaticObject("currentActivity");
  vibrator = currentActivity->CallObject("getSystemService", {"vibrator"});
  vibrationEffect = JavaClass("android.os.VibrationEffect");
  buildClass = JavaClass("android.os.Build$VERSION");
  android_version = buildClass->GetStaticInt("SDK_INT");
  // Set last, so an error in a lookup above makes the next call start over.
  initialized_ = true;
}

void VibratePlatform::Reset() {
  playerClass->Dispose();
  currentActivity->Dispose();
  vibrator->Dispose();
  vibrationEffect->Dispose();
  buildClass->Dispose();
  android_version = 0;
  initialized_ = false;
}

void VibratePlatform::PlayOneShot() {
  if (Amplitude_Android <= 0) {
    eng::Handheld::Vibrate();
    return;
  }
  if (!JavaBridge::IsAvailable()) {
    // Scales the amplitude from 0..255 to 0..1: 51 gives 0.2.
    eng::Handheld::Rumble(static_cast<float>(Amplitude_Android.get()) / 255.0f,
                          static_cast<int>(DurationMilliSecond_Android.get()));
    return;
  }
  Initialize();
  eng::Log::InfoFormat("AndroidVersion:{0}", android_version.get());
  // Below API level 26 only the duration is passed, so the amplitude has no effect there.
  if (android_version < 26) {
    vibrator->Call("vibrate", {DurationMilliSecond_Android.get()});
  } else {
    eng::java::JavaObject effect =
        vibrationEffect->CallStaticObject("createOneShot", {DurationMilliSecond_Android.get(), Amplitude_Android.get()});
    vibrator->Call("vibrate", {effect});
  }
}

void VibrateManager::PlayOneShot() {
  if (!Mute()) VibratePlatform::PlayOneShot();
}

} // namespace Quorvel
