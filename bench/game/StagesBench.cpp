// Headless play of each stage with its solution stroke, through the whole game flow (pointer
// path, wall, physics, navigation, win check). The figure that matters is game_x_realtime: game
// seconds simulated per wall-clock second, from the stroke's first point to the win. The goal is
// at least 100 on one core; the wall-clock second of the same run is the baseline.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Autoplay.hpp"
#include "app/Runner.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Registry.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"
#include "engine/input/EventSystem.hpp"
#include "game/GameManager.hpp"
#include "game/StageChanger.hpp"

using namespace eng;

namespace {

std::vector<Vector3> SolutionOf(int stage) {
  std::ifstream in(Assets::PathOf("scenes/stage" + std::to_string(stage) + ".solution.json"));
  std::stringstream ss;
  ss << in.rdbuf();
  Json doc = Json::parse(ss.str());
  std::vector<Vector3> pts;
  for (auto& p : doc.at("points")) pts.emplace_back(p.at(0).get<float>(), p.at(1).get<float>(), p.at(2).get<float>());
  return pts;
}

void BM_PlayStage(benchmark::State& state) {
  const int stage = static_cast<int>(state.range(0));
  app::RegisterAllTypes();
  double gameSeconds = 0;
  int64_t frames = 0;
  bool allWon = true;
  for (auto _ : state) {
    state.PauseTiming();
    app::ScratchDataDir data; // a fresh install: no progress read or written
    EngineConfig config;
    config.consoleLog = false;
    config.dataDir = data.path;
    auto engine = std::make_unique<Engine>(config);
    LogCapture quiet; // also tells when the stage has loaded
    // Opened beside the base scene: the stage changer takes the stage's number and loads it.
    SceneManager::LoadScene("stage" + std::to_string(stage), LoadSceneMode::Single);
    SceneManager::SetActiveScene(SceneManager::LoadScene("MainScene", LoadSceneMode::Additive));
    engine->RunUntil(
        [&] {
          Ref<StageChanger> c = FindObjectOfType<StageChanger>();
          return c && !c->isLoading() && quiet.Contains("Loaded stage");
        },
        600);
    std::vector<Vector3> stroke = SolutionOf(stage);
    Ref<GameManager> gm = FindObjectOfType<GameManager>();
    engine->RunUntil(app::StrokesAccepted, 120); // the input guard lets the stage settle first
    state.ResumeTiming();

    const double t0 = Time::time();
    const int64_t f0 = Time::frameCount();
    ScriptedPointerInput::Get().StrokeWorld(0, stroke, 0, 2);
    engine->RunUntil(
        [&] { return gm->StateType() == GameManager::State::Win || gm->StateType() == GameManager::State::Lose; },
        60 * 60);
    gameSeconds += Time::time() - t0;
    frames += Time::frameCount() - f0;
    allWon = allWon && gm->StateType() == GameManager::State::Win;

    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  if (!allWon) state.SkipWithError("the solution stroke did not win the stage");
  state.counters["game_x_realtime"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_PlayStage)->DenseRange(1, 10)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
