// Drawing one frame of the busiest stage (stage 8, mid-play with its wall) on the offscreen GL
// context, against a baseline of the same screen's clear and one full-screen draw. Both sides are
// finished frames (glFinish: a software renderer such as llvmpipe rasterises on threads of its
// own, so a frame is only drawn once it returns), drawn in turn in each iteration. main prints,
// for each side, the median wall time of a finished frame and the main thread's CPU time, the
// median of the per-iteration wall ratio, the draw calls per frame and the main thread's CPU per
// draw call, and which renderer ran.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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
      return ch && g && !ch->isLoading() && ch->loadedStage().isValid() && g->StateType() == GameManager::State::Init;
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

double ThreadCpu() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
double Wall() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

struct Samples {
  std::vector<double> baseWall, baseCpu, stageWall, stageCpu, ratio;
  int drawCalls = 0, triangles = 0;
  std::string renderer;
};
Samples g_samples;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_FinishedFrames(benchmark::State& state) {
  Stage& s = Busiest();
  if (!s.ok) {
    state.SkipWithError(("no GL context: " + s.error).c_str());
    return;
  }
  SceneRenderer& r = SceneRenderer::Get();
  GlRenderer gl(*GlDevice::Current());
  const int w = GlDevice::Current()->drawableWidth(), h = GlDevice::Current()->drawableHeight();
  std::vector<GlQuadVertex> v = {{{0, 0, 0}, {0, 0}, {90, 140, 220, 255}},
                                 {{static_cast<float>(w), 0, 0}, {1, 0}, {90, 140, 220, 255}},
                                 {{static_cast<float>(w), static_cast<float>(h), 0}, {1, 1}, {90, 140, 220, 255}},
                                 {{0, static_cast<float>(h), 0}, {0, 1}, {90, 140, 220, 255}}};
  std::vector<uint32_t> idx = {0, 1, 2, 0, 2, 3};
  Samples& out = g_samples;
  for (auto _ : state) {
    const double w0 = Wall(), c0 = ThreadCpu();
    // The floor: clear the same screen and draw one full-screen quad.
    RenderTexture::SetActive({});
    gl.BeginFrame();
    gl.SetTargetSize(w, h);
    RenderTarget::Clear(true, true, Color(0, 0, 0, 1));
    gl.DrawTriangles(v, idx, 0, true);
    glFinish();
    const double w1 = Wall(), c1 = ThreadCpu();
    r.DrawFrame();
    glFinish();
    const double w2 = Wall(), c2 = ThreadCpu();
    out.baseWall.push_back(w1 - w0);
    out.baseCpu.push_back(c1 - c0);
    out.stageWall.push_back(w2 - w1);
    out.stageCpu.push_back(c2 - c1);
    out.ratio.push_back((w2 - w1) / (w1 - w0));
  }
  out.drawCalls = r.lastFrame().drawCalls;
  out.triangles = r.lastFrame().triangles;
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  out.renderer = name ? name : "unknown";
  state.SetLabel(out.renderer);
  state.counters["draw_calls"] = out.drawCalls;
}

BENCHMARK(BM_FinishedFrames)->Iterations(200)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const Samples& s = g_samples;
  if (!s.ratio.empty()) {
    const double stageCpu = Median(s.stageCpu);
    std::printf("renderer: %s\n", s.renderer.c_str());
    std::printf("baseline (clear + one quad): finished frame %.3f ms wall, main thread %.3f ms CPU\n",
                Median(s.baseWall) * 1e3, Median(s.baseCpu) * 1e3);
    std::printf("stage %d: finished frame %.3f ms wall, main thread %.3f ms CPU; ratio of wall times %.2f\n", kStage,
                Median(s.stageWall) * 1e3, stageCpu * 1e3, Median(s.ratio));
    std::printf("stage %d: %d draw calls, %d triangles per frame; main thread CPU per draw call %.1f us\n", kStage,
                s.drawCalls, s.triangles, s.drawCalls > 0 ? stageCpu * 1e6 / s.drawCalls : 0.0);
  }
  Busiest().engine.reset(); // GPU objects go while the context exists
  return 0;
}
