// CPU cost of drawing one frame of the busiest stage (stage 8, mid-play with its wall), on the
// offscreen GL context (Mesa llvmpipe here). Reported: CPU milliseconds per frame (the CPU
// column) and CPU time per draw call, for the submission alone and for the finished frame (glFinish: llvmpipe
// rasterises on the CPU), against a baseline of the same frame's clear and one full-screen draw measured in the same
// run.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <memory>

#include "app/Autoplay.hpp"
#include "app/Runner.hpp"
#include "app/WindowRun.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/render/GlDevice.hpp"
#include "engine/render/GlRenderer.hpp"
#include "engine/render/RenderTexture.hpp"
#include "engine/window/SceneRenderer.hpp"
#include "game/GameManager.hpp"
#include "game/StageChanger.hpp"

using namespace eng;

namespace {

constexpr int kStage = 8;

struct Stage {
  std::unique_ptr<app::ScratchDataDir> data = std::make_unique<app::ScratchDataDir>();
  std::unique_ptr<Engine> engine;
  bool ok = false;
  std::string error;
};

Stage& Busiest() {
  static Stage s = [] {
    Stage st;
    app::RegisterAllTypes();
    EngineConfig c;
    c.consoleLog = false;
    c.dataDir = st.data->path; // a fresh install: no progress read or written
    st.engine = std::make_unique<Engine>(c);
    if (!app::OpenHeadlessDrawing(540, 960, &st.error)) return st;
    st.engine->RunStartupHooks();
    SceneManager::LoadScene("MainScene");
    auto ready = [] {
      auto ch = FindObjectOfType<StageChanger>();
      auto g = FindObjectOfType<GameManager>();
      return ch && g && !ch->isLoading() && ch->loadedStage().IsValid() && g->StateType() == GameManager::State::Init;
    };
    st.engine->RunUntil(ready, 600);
    for (int i = 1; i < kStage; ++i) {
      FindObjectOfType<StageChanger>()->OnNextStage();
      st.engine->RunFrames(2);
      st.engine->RunUntil(ready, 600);
    }
    std::vector<Vector3> pts;
    for (auto& p : app::LoadSolution(kStage)) pts.emplace_back(p[0], p[1], p[2]);
    st.engine->RunUntil(app::StrokesAccepted, 120); // the input guard lets the stage settle first
    const int lift = ScriptedPointerInput::Get().StrokeWorld(0, pts, 0, 2);
    st.engine->RunFrames(lift + 30); // walkers on their way, the wall standing
    st.ok = true;
    return st;
  }();
  return s;
}

void DrawStage(benchmark::State& state, bool finish) {
  Stage& s = Busiest();
  if (!s.ok) {
    state.SkipWithError(("no GL context: " + s.error).c_str());
    return;
  }
  SceneRenderer& r = SceneRenderer::Get();
  for (auto _ : state) {
    r.DrawFrame();
    if (finish) glFinish();
  }
  const double calls = r.lastFrame().drawCalls;
  state.counters["draw_calls"] = calls;
  state.counters["triangles"] = r.lastFrame().triangles;
  // Seconds of CPU per draw call (printed with its unit prefix, e.g. "90u" = 90 microseconds).
  state.counters["per_draw_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * calls,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DrawBusiestStage_Submit(benchmark::State& state) { DrawStage(state, false); }
void BM_DrawBusiestStage_Finished(benchmark::State& state) { DrawStage(state, true); }

// The floor: clear the same screen and draw one full-screen quad.
void BM_Baseline_ClearAndOneQuad(benchmark::State& state) {
  Stage& s = Busiest();
  if (!s.ok) {
    state.SkipWithError(("no GL context: " + s.error).c_str());
    return;
  }
  GlRenderer gl(*GlDevice::Current());
  const int w = GlDevice::Current()->drawableWidth(), h = GlDevice::Current()->drawableHeight();
  std::vector<GlQuadVertex> v = {{{0, 0, 0}, {0, 0}, {90, 140, 220, 255}},
                                 {{static_cast<float>(w), 0, 0}, {1, 0}, {90, 140, 220, 255}},
                                 {{static_cast<float>(w), static_cast<float>(h), 0}, {1, 1}, {90, 140, 220, 255}},
                                 {{0, static_cast<float>(h), 0}, {0, 1}, {90, 140, 220, 255}}};
  std::vector<uint32_t> idx = {0, 1, 2, 0, 2, 3};
  for (auto _ : state) {
    RenderTexture::SetActive({});
    gl.BeginFrame();
    gl.SetTargetSize(w, h);
    RenderTarget::Clear(true, true, Color(0, 0, 0, 1));
    gl.DrawTriangles(v, idx, 0, true);
    glFinish();
  }
}

BENCHMARK(BM_Baseline_ClearAndOneQuad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawBusiestStage_Submit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawBusiestStage_Finished)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Busiest().engine.reset(); // GPU objects go while the context exists
  return 0;
}
