// The per-frame safe-area check of SafeAreaAdd with 1,000 fitted elements when nothing changed.
// Baseline: reading the same inputs (screen size, safe area, canvas size) and comparing them
// by hand, in the same run. Goal: no allocation and under 20 ns per element.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "toolkit/SafeArea.hpp"

// Every allocation of the process is counted, so the benchmark can show that the check allocates
// nothing. (The replaced pair is malloc/free; GCC cannot see that new and delete match here.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long> g_allocs{0};
}
void* operator new(std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kElements = 1000;

struct Scene {
  std::unique_ptr<eng::Engine> engine;
  std::vector<eng::Ref<Quorvel::SafeAreaAdd>> adds;
  eng::Ref<eng::Canvas> canvas;

  Scene() {
    eng::EngineConfig c;
    c.consoleLog = false;
    engine = std::make_unique<eng::Engine>(c);
    engine->AddInlineScene("bench", R"({"objects": []})");
    eng::SceneManager::LoadScene("bench"); // an active scene: the objects below come to life
    eng::Screen::SetSize(1080, 2340);
    eng::Screen::SetSafeArea({0, 63, 1080, 2187});
    auto root = eng::GameObject::Create("Canvas");
    canvas = root->AddComponent<eng::Canvas>();
    using P = Quorvel::SafeAreaAdd::Position;
    for (int i = 0; i < kElements; ++i) {
      auto go = eng::GameObject::Create("E");
      go->transform().SetParent(&root->transform(), false);
      go->AddComponent<eng::RectTransform>();
      auto add = go->AddComponent<Quorvel::SafeAreaAdd>();
      add->Elements = {{P::Top, Quorvel::SafeAreaAdd::Operate::Add, Quorvel::SafeAreaAdd::Area::Top, 0},
                       {P::Bottom, Quorvel::SafeAreaAdd::Operate::Add, Quorvel::SafeAreaAdd::Area::Bottom, 0}};
      add->PrevScreenSize = {0, 0};
      add->ApplySafeArea();                              // fitted once; from now on nothing changes
      if (add->Elements[0].PrevValue == 0) std::abort(); // the fitting must really have run
      adds.push_back(add);
    }
  }
};

Scene& Shared() {
  static Scene s;
  return s;
}

void BM_SafeAreaAddUnchanged(benchmark::State& state) {
  Scene& s = Shared();
  std::vector<Quorvel::SafeAreaAdd*> raw;
  for (auto& a : s.adds) raw.push_back(a.Get());
  long before = g_allocs.load();
  for (auto _ : state)
    for (Quorvel::SafeAreaAdd* a : raw) a->ApplySafeArea();
  state.counters["allocs_per_iter"] =
      benchmark::Counter(static_cast<double>(g_allocs.load() - before), benchmark::Counter::kAvgIterations);
  state.counters["per_element"] = benchmark::Counter(static_cast<double>(state.iterations()) * kElements,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SafeAreaAddUnchanged);

// The same inputs read and compared by hand, per element.
void BM_BaselineReadInputs(benchmark::State& state) {
  Scene& s = Shared();
  eng::RectTransform* canvasRect = &s.canvas->rectTransform();
  struct Prev {
    eng::Rect area;
    int w, h;
    eng::Vector2 c;
  };
  std::vector<Prev> prev(
      kElements, {eng::Screen::safeArea(), eng::Screen::width(), eng::Screen::height(), canvasRect->sizeDelta()});
  for (auto _ : state)
    for (Prev& p : prev) {
      eng::Vector2 c = canvasRect->sizeDelta();
      eng::Rect a = eng::Screen::safeArea();
      bool same = eng::Screen::width() == p.w && eng::Screen::height() == p.h && a == p.area && c == p.c;
      benchmark::DoNotOptimize(same);
    }
  state.counters["per_element"] = benchmark::Counter(static_cast<double>(state.iterations()) * kElements,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BaselineReadInputs);

} // namespace

BENCHMARK_MAIN();
