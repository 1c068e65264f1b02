// The scene renderer's per-frame bookkeeping of what to draw while a 500-point stroke is drawn on
// stage 1 (headless: the lists are kept whether or not anything is drawn). Each frame of the
// stroke runs, in turn (first one side, then the other, alternating):
//   walk:   what the renderer did before it kept its lists by events: after any change to the tree
//           (every frame of a stroke adds capsules), one walk of the whole tree with the type tests
//           for cameras, lights, mesh renderers, sprites and particle systems, collected by handle;
//   events: what it does now: the check that its lists are in order (the components reported
//           themselves as they came and went).
// Counters: median ns per frame of each side, the median of the per-frame ratios, and how many
// frames the walk had to run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "app/Autoplay.hpp"
#include "app/Runner.hpp"
#include "engine/anim/ParticleSystem.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/EngineInternal.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/input/Camera.hpp"
#include "engine/mesh/MeshComponents.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/window/SceneRenderer.hpp"
#include "game/GameManager.hpp"
#include "game/StageChanger.hpp"
#include "game/wall/WallManager.hpp"

using namespace eng;

namespace {

constexpr int kPoints = 500;

struct WalkLists {
  uint64_t treeVersion = 0;
  std::vector<Ref<Camera>> cameras;
  std::vector<Ref<Light>> lights;
  std::vector<Ref<MeshRenderer>> meshes;
  std::vector<Ref<SpriteRenderer>> sprites;
  std::vector<Ref<ParticleSystem>> particles;
};

// The lists found again by a walk after the tree changed, as the renderer did before.
size_t Walk(Engine& e, WalkLists& l) {
  if (l.treeVersion == EngineInternal::TreeVersion(e)) return l.meshes.size();
  l = WalkLists{};
  l.treeVersion = EngineInternal::TreeVersion(e);
  e.ForEachActiveComponent([&](Component& c) {
    if (auto* cam = dynamic_cast<Camera*>(&c)) l.cameras.emplace_back(cam);
    if (auto* li = dynamic_cast<Light*>(&c)) l.lights.emplace_back(li);
    if (auto* m = dynamic_cast<MeshRenderer*>(&c)) l.meshes.emplace_back(m);
    if (auto* s = dynamic_cast<SpriteRenderer*>(&c)) l.sprites.emplace_back(s);
    if (auto* p = dynamic_cast<ParticleSystem*>(&c)) l.particles.emplace_back(p);
    return true;
  });
  return l.meshes.size();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_StrokeFrameBookkeeping(benchmark::State& state) {
  app::ScratchDataDir data;
  app::RegisterAllTypes();
  EngineConfig config;
  config.consoleLog = false;
  config.dataDir = data.path;
  Engine engine(config);
  engine.RunStartupHooks();
  SceneManager::LoadScene("MainScene");
  engine.RunUntil(
      [] {
        auto ch = FindObjectOfType<StageChanger>();
        auto g = FindObjectOfType<GameManager>();
        return ch && g && !ch->isLoading() && ch->loadedStage().isValid() &&
               g->StateType() == GameManager::State::Init && app::StrokesAccepted();
      },
      600);
  Ref<WallManager> manager = FindObjectOfType<WallManager>();
  if (!manager) {
    state.SkipWithError("no wall manager in the main scene");
    return;
  }
  SceneRenderer& renderer = SceneRenderer::Get();
  std::vector<double> walkNs, eventNs, ratio;
  int walks = 0;
  size_t sink = 0;
  for (auto _ : state) {
    manager->ClearStage();
    engine.RunFrames(1);
    WalkLists lists;
    Walk(engine, lists);
    for (int i = 0; i < kPoints; ++i) {
      manager->AddPath(Vector3(static_cast<float>(i) - 250.0f, 0, 2 * std::sin(static_cast<float>(i) * 0.1f)));
      engine.RunFrames(1);
      const bool walkChanged = lists.treeVersion != EngineInternal::TreeVersion(engine);
      double w = 0, ev = 0;
      for (int side = 0; side < 2; ++side) {
        const bool doWalk = (side == 0) == (i % 2 == 0);
        const auto t0 = std::chrono::steady_clock::now();
        sink += doWalk ? Walk(engine, lists) : renderer.lists().meshes.size();
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
        (doWalk ? w : ev) = ns;
      }
      walks += walkChanged;
      walkNs.push_back(w);
      eventNs.push_back(ev);
      ratio.push_back(w / std::max(ev, 1.0));
    }
    if (manager->PointerPathes.size() != static_cast<size_t>(kPoints)) state.SkipWithError("points were dropped");
  }
  benchmark::DoNotOptimize(sink);
  state.counters["walk_ns_per_frame"] = Median(walkNs);
  state.counters["events_ns_per_frame"] = Median(eventNs);
  state.counters["ratio_median"] = Median(ratio);
  state.counters["frames_walked"] = walks;
  state.counters["list_walks_now"] = static_cast<double>(renderer.listRefreshes());
}

BENCHMARK(BM_StrokeFrameBookkeeping)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
