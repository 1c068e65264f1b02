// Strokes as bad input: arbitrary pointer sequences on the drawing surface of a loaded stage
// (far-apart and repeated points, NaN and infinite coordinates, thousands of points, several
// fingers), and arbitrary world points straight into the wall manager. Nothing may crash, hang
// or leak, and no event may cost more than a wall of WallMesh::kMaxColliders capsules.
//
// The bytes are read as operations, one header byte each:
//   low 3 bits: 0 down, 1 move, 2 up, 3 cancel (a screen point follows), 4 a world point for
//               WallManager::AddPath, 5 a burst of moves along a line (a count byte and two
//               points follow), 6 frames, 7 the last sample again
//   high bits:  the finger (-1 the mouse, 0 to 2) or a count
// and a point as a mode byte then its coordinates: raw floats, a place on the screen, a special
// value (NaN, infinities, huge, the screen's edge) per coordinate, or the last point again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "app/Runner.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Screen.hpp"
#include "engine/input/EventSystem.hpp"
#include "game/GameManager.hpp"
#include "game/StageChanger.hpp"
#include "game/wall/WallManager.hpp"

using namespace eng;

namespace {

struct Reader {
  const uint8_t* data;
  size_t size;
  bool empty() const { return size == 0; }
  uint8_t Byte() {
    if (!size) return 0;
    --size;
    return *data++;
  }
  float Float() {
    uint8_t b[4] = {Byte(), Byte(), Byte(), Byte()};
    float f;
    std::memcpy(&f, b, sizeof f);
    return f;
  }
};

float Special(uint8_t k, float extent) {
  switch (k % 8) {
  case 0:
    return std::numeric_limits<float>::quiet_NaN();
  case 1:
    return std::numeric_limits<float>::infinity();
  case 2:
    return -std::numeric_limits<float>::infinity();
  case 3:
    return 1e30f;
  case 4:
    return -1e30f;
  case 5:
    return extent;
  case 6:
    return -1;
  default:
    return 0;
  }
}

Vector2 Point(Reader& r, Vector2 last) {
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  switch (r.Byte() % 4) {
  case 0: {
    float x = r.Float();
    return {x, r.Float()};
  }
  case 1: {
    float x = static_cast<float>(r.Byte()) / 255.0f * w;
    return {x, static_cast<float>(r.Byte()) / 255.0f * h};
  }
  case 2: {
    float x = Special(r.Byte(), w);
    return {x, Special(r.Byte(), h)};
  }
  default:
    return last;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    app::RegisterAllTypes();
    Log::SetConsole(false);
    return true;
  }();
  (void)once;
  // One game for the run; each input starts on the stage as loaded (a restart after any input
  // that touched it), with no finger down, so that every input replays alone.
  static std::unique_ptr<Engine> engine;
  if (!engine) {
    EngineConfig config;
    config.consoleLog = false;
    engine = std::make_unique<Engine>(config);
    if (!app::StartGame(*engine) || !engine->RunUntil(app::StageAtStart, 600)) __builtin_trap();
  } else {
    for (int finger = -1; finger <= 2; ++finger)
      EventSystem::Get().Feed({PointerSample::Phase::Cancel, finger, Vector2(0)});
    engine->RunFrames(1);
    FindObjectOfType<StageChanger>()->OnRestartStage();
    if (!engine->RunUntil(app::StageAtStart, 600)) __builtin_trap();
  }

  constexpr int kMaxSamples = 6000, kMaxFrames = 240;
  Reader r{data, size};
  EventSystem& events = EventSystem::Get();
  PointerSample last;
  int samples = 0, frames = 0;
  while (!r.empty() && samples < kMaxSamples && frames < kMaxFrames) {
    const uint8_t head = r.Byte();
    const int high = head >> 3;
    const int finger = (high & 3) - 1;
    switch (head & 7) {
    case 0:
    case 1:
    case 2:
    case 3:
      last.phase = static_cast<PointerSample::Phase>(head & 3);
      last.pointerId = finger;
      last.position = Point(r, last.position);
      events.Feed(last);
      ++samples;
      break;
    case 4: {
      // Past the ray test of the surface: the wall manager takes any world point.
      Vector2 xz = Point(r, {});
      float y = (high & 1) ? r.Float() : 0.0f;
      if (Ref<WallManager> m = FindObjectOfType<WallManager>()) m->AddPath({xz.x, y, xz.y});
      ++samples;
      break;
    }
    case 5: {
      const int n = (r.Byte() + 1) * 16; // up to 4096 points
      Vector2 a = Point(r, last.position), b = Point(r, a);
      last.phase = PointerSample::Phase::Move;
      last.pointerId = finger;
      for (int i = 0; i < n && samples < kMaxSamples; ++i, ++samples) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        last.position = a + (b - a) * t;
        events.Feed(last);
      }
      break;
    }
    case 6:
      engine->RunFrames(1 + (high & 7));
      frames += 1 + (high & 7);
      break;
    default:
      for (int i = 0; i <= (high & 7); ++i, ++samples) events.Feed(last);
      break;
    }
  }
  // The samples left in the queue, the wall's late step (the bender) and a little play.
  engine->RunFrames(3);
  return 0;
}
