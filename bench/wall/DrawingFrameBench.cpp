// Whole frames of the game while a stroke is drawn: stage 1 with the base scene, one accepted
// point of the wall path a frame, as a finger draws. Each size times the frames that follow a
// wall of about `capsules` capsules (the shipped wall lays one every half unit); the goal is a
// frame at 4,000 capsules at most 1.3x the frame at 500, so that drawing stays linear in the
// stroke's length. The point itself (WallManager::AddPath) is left out of the time: it is
// BM_StrokePoints's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "app/Runner.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "game/GameManager.hpp"
#include "game/StageChanger.hpp"
#include "game/wall/WallManager.hpp"

using namespace eng;

namespace {

// The i-th point of a long stroke one unit between points: rows 40 units long, 2 units apart,
// back and forth, with a slight wave (so that every curve bends a little).
Vector3 StrokePoint(int i) {
  constexpr int kRow = 40;
  const int row = i / kRow, at = i % kRow;
  const float x = static_cast<float>(row % 2 == 0 ? at : kRow - 1 - at) - 20.0f;
  return {x, 0, -40.0f + 2.0f * static_cast<float>(row) + 0.2f * std::sin(static_cast<float>(i))};
}

struct Game {
  app::ScratchDataDir data; // no progress read or written
  std::unique_ptr<Engine> engine;
  Ref<WallManager> manager;
  int next = 0; // the stroke's next point
  Game() {
    app::RegisterAllTypes();
    EngineConfig config;
    config.consoleLog = false;
    config.dataDir = data.path;
    engine = std::make_unique<Engine>(config);
    if (!app::StartGame(*engine, 1) || !engine->RunUntil(app::StageAtStart, 600)) return;
    manager = WallManager::Instance();
  }
  size_t capsules() const { return manager->WallMesh.isAlive() ? manager->WallMesh->Colliders.size() : 0; }
  // A new stroke drawn, a point and a frame at a time, until the wall holds `n` capsules.
  void DrawUpTo(size_t n) {
    manager->ClearStage();
    engine->RunFrames(1);
    next = 0;
    while (capsules() < n) Point();
  }
  void Point() {
    manager->AddPath(StrokePoint(next++));
    engine->RunFrames(1);
  }
};

void BM_DrawingFrame(benchmark::State& state) {
  const size_t capsules = static_cast<size_t>(state.range(0));
  LogCapture quiet;
  // Once per process, a whole game with the longest wall timed, untimed: the first size timed
  // otherwise pays for what the process does only once (about 8 us a frame more here).
  static const bool warm = [] {
    Game first;
    if (first.manager.isAlive()) first.DrawUpTo(4060);
    return true;
  }();
  (void)warm;
  Game game;
  if (game.manager.isNull()) {
    state.SkipWithError("stage 1 did not load");
    return;
  }
  game.DrawUpTo(capsules);
  double timed = 0;
  for (auto _ : state) {
    // The wall grows by two capsules a frame: after 30 frames it starts again at the size timed
    // (4,060 capsules at most, below the wall's bound of 4,096).
    if (game.capsules() >= capsules + 60) game.DrawUpTo(capsules);
    game.manager->AddPath(StrokePoint(game.next++));
    const auto t0 = std::chrono::steady_clock::now();
    game.engine->RunFrames(1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(seconds);
    timed += seconds;
  }
  if (game.manager->PointerPathes.size() != static_cast<size_t>(game.next))
    state.SkipWithError("points of the stroke were dropped");
  state.counters["capsules"] = static_cast<double>(capsules);
  state.counters["us_per_frame"] = benchmark::Counter(timed * 1e6, benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(BM_DrawingFrame)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->UseManualTime()
    ->Iterations(400)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
