/*
 * Reads the running engine's clock and draws random numbers from a stream kept as a service. While
 * the clock is in a fixed step, the scaled getters switch to the fixed step's length and time, so
 * the same code works in both loops. All random helpers draw from NextUInt, so each draw shifts
 * the results of later ones.
 */
#include "engine/core/Time.hpp"

#include <algorithm>

#include "engine/core/Engine.hpp"
#include "engine/core/EngineInternal.hpp"
#include "engine/core/Services.hpp"

namespace eng {

float Time::deltaTime() {
  auto& c = EngineInternal::Clock(Engine::Get());
  return c.inFixed ? fixedDeltaTime() * 1.0f : c.deltaTime;
}
float Time::unscaledDeltaTime() { return EngineInternal::Clock(Engine::Get()).unscaledDeltaTime; }
float Time::time() {
  auto& c = EngineInternal::Clock(Engine::Get());
  return static_cast<float>(c.inFixed ? c.fixedTime : c.time);
}
float Time::unscaledTime() { return static_cast<float>(EngineInternal::Clock(Engine::Get()).unscaledTime); }
float Time::fixedDeltaTime() { return 0.02f; }
float Time::timeScale() { return EngineInternal::Clock(Engine::Get()).timeScale; }
void Time::SetTimeScale(float s) { EngineInternal::Clock(Engine::Get()).timeScale = s < 0 ? 0 : s; }
int64_t Time::frameCount() { return EngineInternal::Clock(Engine::Get()).frame; }
bool Time::inFixedStep() { return EngineInternal::Clock(Engine::Get()).inFixed; }

namespace {
// xoshiro128** with a splitmix32 seeding.
// Each engine has its own stream, seeded from its configuration.
struct RandomState {
  uint32_t s[4] = {1, 2, 3, 4};
};

// Needs k from 1 to 31, since k = 0 would shift a 32-bit value by 32, which is undefined.
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
} // namespace

void Random::InitState(uint32_t seed) {
  RandomState& state = CurrentService<RandomState>();
  uint32_t z = seed;
  for (auto& w : state.s) {
    z += 0x9e3779b9u;
    uint32_t x = z;
    x = (x ^ (x >> 16)) * 0x85ebca6bu;
    x = (x ^ (x >> 13)) * 0xc2b2ae35u;
    w = x ^ (x >> 16);
  }
  // An all-zero state would make the generator return zero forever.
  if ((state.s[0] | state.s[1] | state.s[2] | state.s[3]) == 0) state.s[0] = 1;
}

uint32_t Random::NextUInt() {
  uint32_t* s = CurrentService<RandomState>().s;
  uint32_t result = Rotl(s[1] * 5, 7) * 9;
  uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 11);
  return result;
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // Widened first because max - min can overflow int. With a span of 6, a draw of 0x80000000 gives
  // 3. An empty range returns above without using up a draw.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Multiply-shift: unbiased enough for game use, and the same on every platform.
  uint64_t r = (static_cast<uint64_t>(NextUInt()) * span) >> 32;
  return static_cast<int>(min + static_cast<int64_t>(r));
}

// Keeps 24 bits, which a float holds exactly, so the largest draw, 16777215, gives exactly 1.
float Random::value() { return static_cast<float>(NextUInt() >> 8) / 16777215.0f; }

float Random::Range(float min, float max) {
  // Rounding can carry min + (max - min) * 1 one step past max: the range is closed.
  const float v = min + (max - min) * value();
  // std::clamp needs its low bound first, hence the swap for reversed limits.
  return min <= max ? std::clamp(v, min, max) : std::clamp(v, max, min);
}

} // namespace eng
