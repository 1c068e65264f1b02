#pragma once
// One-shot haptic pulses. On Android through the vibrator service (API 26 and later: a one-shot
// effect with an explicit amplitude; earlier: the duration-only call). Without the Java bridge
// (desktop): a rumble of the first haptic device, or nothing.
#include <cstdint>

#include "engine/core/Reactive.hpp"
#include "engine/platform/JavaBridge.hpp"

namespace Quorvel {

class VibratePlatform {
public:
  // Read from Android on first use of the bridge (Initialize); kept for the life of the process.
  static inline eng::java::JavaClass playerClass;
  static inline eng::java::JavaObject currentActivity;
  static inline eng::java::JavaObject vibrator;
  static inline eng::java::JavaClass vibrationEffect;
  static inline eng::java::JavaClass buildClass;
  static inline int32_t android_version = 0;
  // Read anew by every pulse. Milliseconds, usually 10.
  static inline int64_t DurationMilliSecond_Android = 10;
  // 1..255; 0 or less selects the platform's default vibration.
  static inline int32_t Amplitude_Android = 255;

  static void PlayOneShot();
  // Reads the activity, the vibrator service and the Android version (once; PlayOneShot does it
  // on its first Java call). Bridge errors pass to the caller and the next use tries again.
  static void Initialize();
  static bool initialized() { return initialized_; }
  // Forgets the Java handles, so the next use reads them again (after the bridge re-attaches).
  static void Reset();

private:
  static inline bool initialized_ = false;
};

class VibrateManager {
public:
  static bool Mute() { return _Mute.value(); }
  static void SetMute(bool value) { _Mute.SetValue(value); }
  static eng::Observable<bool> MuteAsObservable() { return _Mute.AsObservable(); }
  // A pulse unless muted.
  static void PlayOneShot();

private:
  static inline eng::BoolReactiveProperty _Mute{false};
};

} // namespace Quorvel
