#pragma once
// Time and random numbers of the engine.
#include <cstdint>

namespace eng {

class Time {
public:
  // Seconds of the current frame (inside a fixed step: the fixed step, 0.02).
  static float deltaTime();
  static float unscaledDeltaTime();
  // Scaled seconds since start (inside a fixed step: the time of that step).
  static float time();
  static float unscaledTime();
  static float fixedDeltaTime(); // 1/50 s
  static float timeScale();
  static void SetTimeScale(float s);
  static int64_t frameCount();
  static bool inFixedStep();
};

// One engine-wide source of random numbers; seeded, so headless runs repeat exactly.
class Random {
public:
  static void InitState(uint32_t seed);
  // Integer from min up to max, max excluded (min when max <= min).
  static int Range(int min, int max);
  // Float from min to max, both included.
  static float Range(float min, float max);
  // Float from 0 to 1, both included.
  static float value();
  static uint32_t NextUInt();
};

} // namespace eng
