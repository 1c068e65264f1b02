#pragma once
// One-shot haptic pulses. On Android through the vibrator service (API 26 and later: a one-shot
// effect with an explicit amplitude; earlier: the duration-only call). Without the Java bridge
// (desktop): a rumble of the first haptic device, or nothing.
#include <cstdint>

#include "engine/core/Reactive.hpp"
#include "engine/core/Services.hpp"
#include "engine/platform/JavaBridge.hpp"

namespace Quorvel {

namespace detail {
// What the vibration classes hold, owned by the running engine: each engine reads the device
// anew and starts unmuted, with the default pulse and no mute subscribers.
struct VibrateState {
  eng::java::JavaClass playerClass;
  eng::java::JavaObject currentActivity;
  eng::java::JavaObject vibrator;
  eng::java::JavaClass vibrationEffect;
  eng::java::JavaClass buildClass;
  int32_t android_version = 0;
  int64_t DurationMilliSecond_Android = 10;
  int32_t Amplitude_Android = 255;
  bool initialized = false;
  eng::BoolReactiveProperty mute{false};
};
} // namespace detail

class VibratePlatform {
  template <auto Member>
  using Field = eng::EngineField<Member>;
  using S = detail::VibrateState;

public:
  // Read from Android on first use of the bridge (Initialize); kept for the life of the engine.
  static constexpr Field<&S::playerClass> playerClass{};
  static constexpr Field<&S::currentActivity> currentActivity{};
  static constexpr Field<&S::vibrator> vibrator{};
  static constexpr Field<&S::vibrationEffect> vibrationEffect{};
  static constexpr Field<&S::buildClass> buildClass{};
  static constexpr Field<&S::android_version> android_version{};
  // Read anew by every pulse. Milliseconds, usually 10.
  static constexpr Field<&S::DurationMilliSecond_Android> DurationMilliSecond_Android{};
  // 1..255; 0 or less selects the platform's default vibration.
  static constexpr Field<&S::Amplitude_Android> Amplitude_Android{};

  static void PlayOneShot();
  // Reads the activity, the vibrator service and the Android version (once; PlayOneShot does it
  // on its first Java call). Bridge errors pass to the caller and the next use tries again.
  static void Initialize();
  static bool initialized() { return initialized_; }
  // Forgets the Java handles, so the next use reads them again (after the bridge re-attaches).
  static void Reset();

private:
  static constexpr Field<&S::initialized> initialized_{};
};

class VibrateManager {
public:
  static bool Mute() { return _Mute->value(); }
  static void SetMute(bool value) { _Mute->SetValue(value); }
  static eng::Observable<bool> MuteAsObservable() { return _Mute->AsObservable(); }
  // A pulse unless muted.
  static void PlayOneShot();

private:
  static constexpr eng::EngineField<&detail::VibrateState::mute> _Mute{};
};

} // namespace Quorvel
