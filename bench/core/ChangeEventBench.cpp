// The spline nodes' change notice (ChangeEvent, with ids) against the reactive layer's observer
// list (Subject) doing the same work: raising to 1, 2 and 8 listeners (a node has its one or two
// curves), and a listener that comes and goes (a curve made and dropped while a stroke is drawn).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Reactive.hpp"
#include "engine/spline/Spline.hpp"

using namespace eng;

namespace {

int64_t g_sink = 0;

void BM_ChangeEventRaise(benchmark::State& state) {
  ChangeEvent e;
  std::vector<DisposablePtr> subs;
  for (int i = 0; i < state.range(0); ++i) subs.push_back(e.Subscribe([] { ++g_sink; }));
  for (auto _ : state) e.Raise();
  benchmark::DoNotOptimize(g_sink);
}
BENCHMARK(BM_ChangeEventRaise)->Arg(1)->Arg(2)->Arg(8);

void BM_SubjectRaise(benchmark::State& state) {
  Subject<Unit> s;
  std::vector<DisposablePtr> subs;
  for (int i = 0; i < state.range(0); ++i) subs.push_back(s.Subscribe([](const Unit&) { ++g_sink; }));
  for (auto _ : state) s.OnNext(Unit{});
  benchmark::DoNotOptimize(g_sink);
}
BENCHMARK(BM_SubjectRaise)->Arg(1)->Arg(2)->Arg(8);

void BM_ChangeEventListenerComesAndGoes(benchmark::State& state) {
  ChangeEvent e;
  DisposablePtr kept = e.Subscribe([] { ++g_sink; });
  for (auto _ : state) {
    const ChangeEvent::Id id = e.Add([] { ++g_sink; });
    e.Raise();
    e.Remove(id);
  }
  benchmark::DoNotOptimize(g_sink);
}
BENCHMARK(BM_ChangeEventListenerComesAndGoes);

void BM_SubjectListenerComesAndGoes(benchmark::State& state) {
  Subject<Unit> s;
  DisposablePtr kept = s.Subscribe([](const Unit&) { ++g_sink; });
  for (auto _ : state) {
    DisposablePtr d = s.Subscribe([](const Unit&) { ++g_sink; });
    s.OnNext(Unit{});
    d->Dispose();
  }
  benchmark::DoNotOptimize(g_sink);
}
BENCHMARK(BM_SubjectListenerComesAndGoes);

} // namespace

BENCHMARK_MAIN();
