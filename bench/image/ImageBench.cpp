// Labelling, outline tracing and triangulation against the literal rules and OpenCV.
//
// Run a Release build: bench_image --benchmark_min_time=0.5
// Ratios to read: Label_Fast / Label_OpenCV per mask (16-bit labels: the same width as ours;
// 32-bit: OpenCV's usual), Triangulate_Fast / Triangulate_Literal per polygon.
//
// Every labelling side reads its whole result inside the timing, with the same plain loop over
// its labels in memory (a result left untouched in fresh zeroed pages would move the cost of
// those pages to whoever reads it first). OpenCV labels at 32 bits and, as ours does, at 16.
//
// The outlines do different work: ours walks one boundary (a few thousand cells), OpenCV's
// findContours scans every pixel of the box around it (1.7 million) and traces what it finds.
// Outline_OpenCV says so in its label and counts the cells each side visits; it is an anchor for
// the size of the numbers, not a like-for-like ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>

#include "engine/core/Log.hpp"
#include "tests/toolkit/image/LiteralImage.hpp"
#include "toolkit/image/ColorUtil.hpp"
#include "toolkit/image/Triangulator.hpp"

#ifdef QUORVEL_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

using Quorvel::BoolArray;
using Quorvel::ColorUtil;
using AreaType = ColorUtil::AreaType;

namespace {

// Times labelling, outline tracing and triangulation on generated masks and polygons, each beside
// a literal implementation and, where QUORVEL_HAVE_OPENCV is defined, labelling and outlines
// beside OpenCV. The inputs live in function-local statics, so they are built on first use,
// outside the timed loops, and contenders share the same data. The Fast benchmarks also run both
// implementations once after timing and report agreement in the "identical" counter. Outline and
// triangulation benchmarks register through macros, the labelling cases through a function that
// runs during static initialisation.
struct Mask {
  BoolArray cells;
  eng::Vector2Int size;
};

// A few large blobs (discs and ellipses) away from the borders.
const Mask& Blobs() {
  static const Mask m = [] {
    const int S = 4096;
    Mask r{BoolArray(static_cast<size_t>(S) * S), {S, S}};
    struct E {
      double cx, cy, rx, ry;
    };
    const E blobs[] = {{900, 700, 500, 350},
                       {2800, 900, 700, 600},
                       {1500, 2600, 900, 900},
                       {3400, 3300, 450, 600},
                       {600, 3600, 300, 250}};
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x)
        for (const E& e : blobs) {
          // Offsets are scaled by the radii, so the edge counts as inside: for the first blob,
          // cell (1400, 700) gives dx = 1 and dy = 0 and is set, while (1401, 700) is not.
          const double dx = (x - e.cx) / e.rx, dy = (y - e.cy) / e.ry;
          if (dx * dx + dy * dy <= 1.0) {
            r.cells[static_cast<size_t>(x) + static_cast<size_t>(y) * S] = true;
            break;
          }
        }
    return r;
  }();
  return m;
}

const Mask& Empty() {
  static const Mask m{BoolArray(4096u * 4096u), {4096, 4096}};
  return m;
}

// 50 % random cells, labelled 8-way only: 4-way labelling of 768 x 768 would need 73,778
// provisional labels, past the 16-bit limit of 65,534.
const Mask& Random() {
  static const Mask m = [] {
    const int S = 768;
    Mask r{BoolArray(static_cast<size_t>(S) * S), {S, S}};
    // The fixed seed gives the same mask in every run, so timings of different runs stay
    // comparable.
    std::mt19937 rng(99);
    for (auto& c : r.cells) c = (rng() & 1) != 0;
    return r;
  }();
  return m;
}

// The order must match kMaskNames, which is read with the same index. Any index above 1 yields the
// random mask here but would read past the names from 3 on.
const Mask& ByIndex(int64_t i) { return i == 0 ? Blobs() : (i == 1 ? Empty() : Random()); }
const char* kMaskNames[] = {"blobs4096", "empty4096", "random768"};

// Reads every label, as a caller of the labelling does: the same loop for every side.
template <typename Label>
uint64_t Touch(const Label* labels, size_t n) {
  uint64_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum += labels[i];
  return sum;
}

void Label_Fast(benchmark::State& state) {
  const Mask& m = ByIndex(state.range(0));
  const auto type = static_cast<AreaType>(state.range(1));
  for (auto _ : state) {
    const auto labels = ColorUtil::CreateGroupArea(type, m.cells, m.size);
    benchmark::DoNotOptimize(Touch(labels.data(), labels.size()));
  }
  state.counters["identical"] =
      ColorUtil::CreateGroupArea(type, m.cells, m.size) == literal::CreateGroupArea(type, m.cells.data(), m.size);
  state.SetLabel(kMaskNames[state.range(0)]);
}

void Label_Literal(benchmark::State& state) {
  const Mask& m = ByIndex(state.range(0));
  const auto type = static_cast<AreaType>(state.range(1));
  for (auto _ : state) {
    const auto labels = literal::CreateGroupArea(type, m.cells.data(), m.size);
    benchmark::DoNotOptimize(Touch(labels.data(), labels.size()));
  }
  state.SetLabel(kMaskNames[state.range(0)]);
}

// Masks: 0 blobs, 1 empty, 2 random; type 0 Near8, 1 Near4 (blobs only, against OpenCV's 4-way).
const std::pair<int, int> kLabelCases[] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}};

void Outline_Fast(benchmark::State& state) {
  const Mask& m = Blobs();
  eng::Log::SetConsole(false);
  size_t n = 0;
  for (auto _ : state) {
    auto o = ColorUtil::GetOutLine(m.cells, m.size);
    n = o.size();
    benchmark::DoNotOptimize(o);
  }
  state.counters["cells_visited"] = static_cast<double>(n); // the boundary walked
  state.counters["identical"] = ColorUtil::GetOutLine(m.cells, m.size) == literal::GetOutLine(m.cells.data(), m.size);
}
BENCHMARK(Outline_Fast)->Unit(benchmark::kMillisecond);

void Outline_Literal(benchmark::State& state) {
  const Mask& m = Blobs();
  for (auto _ : state) benchmark::DoNotOptimize(literal::GetOutLine(m.cells.data(), m.size));
}
BENCHMARK(Outline_Literal)->Unit(benchmark::kMillisecond);

#ifdef QUORVEL_HAVE_OPENCV
// Wraps the cells without copying, one byte per cell, rows from size.y and columns from size.x.
// The Mat is valid only while the mask lives, and writing through it would change a mask the other
// benchmarks share.
cv::Mat AsMat(const Mask& m) { return cv::Mat(m.size.y, m.size.x, CV_8U, const_cast<bool*>(m.cells.data())); }

// Single-threaded; labels of 32 bits (range(2) == 32) or 16 (the width ours has; OpenCV refuses
// a mask that could need more 16-bit labels than there are, and the case is skipped).
void Label_OpenCV(benchmark::State& state) {
  cv::setNumThreads(1);
  const Mask& m = ByIndex(state.range(0));
  const int connectivity = state.range(1) == 0 ? 8 : 4;
  const bool wide = state.range(2) == 32;
  cv::Mat img = AsMat(m), labels;
  int n = 0;
  try {
    for (auto _ : state) {
      // The labels' buffer is reused from call to call, as a caller of OpenCV would; ours makes a
      // fresh result each time (its API has no buffer to reuse).
      n = cv::connectedComponents(img, labels, connectivity, wide ? CV_32S : CV_16U);
      const size_t count = labels.total();
      benchmark::DoNotOptimize(wide ? Touch(labels.ptr<int32_t>(), count) : Touch(labels.ptr<uint16_t>(), count));
    }
  } catch (const cv::Exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  state.counters["regions"] = n - 1;
  state.SetLabel(std::string(kMaskNames[state.range(0)]) + (wide ? " 32-bit" : " 16-bit"));
}

void Outline_OpenCV(benchmark::State& state) {
  cv::setNumThreads(1);
  // The box of the shape ours traces, one cell wider on each side.
  const Mask& m = Blobs();
  int x0 = m.size.x, y0 = m.size.y, x1 = -1, y1 = -1;
  for (auto c : ColorUtil::GetOutLine(m.cells, m.size)) {
    x0 = std::min(x0, c.x);
    y0 = std::min(y0, c.y);
    x1 = std::max(x1, c.x);
    y1 = std::max(y1, c.y);
  }
  x0 = std::max(0, x0 - 1);
  y0 = std::max(0, y0 - 1);
  x1 = std::min(m.size.x - 1, x1 + 1);
  y1 = std::min(m.size.y - 1, y1 + 1);
  cv::Mat img = AsMat(m)(cv::Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1));
  std::vector<std::vector<cv::Point>> contours;
  for (auto _ : state) {
    cv::findContours(img, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    benchmark::DoNotOptimize(contours.data());
  }
  state.counters["contours"] = static_cast<double>(contours.size());
  state.counters["cells_visited"] = static_cast<double>(img.total()); // every pixel of the box
  state.SetLabel("different work: scans the whole box, ours walks one boundary");
}
BENCHMARK(Outline_OpenCV)->Unit(benchmark::kMillisecond);
#endif

// Polygons: a noisy star (float corners) and a traced disc (integer corners, straight stretches).
std::vector<eng::Vector2> NoisyStar(int n) {
  // Seeding with n makes each size reproducible while different sizes get different noise.
  std::mt19937 rng(static_cast<uint32_t>(n));
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  std::vector<eng::Vector2> p;
  for (int i = 0; i < n; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
    // The radius swings through seven lobes between 65 and 135, and noise widens that to about 63
    // to 137. It stays positive while the angle grows, so the outline never crosses itself.
    const float r = 100.0f * (1.0f + 0.35f * std::sin(7.0f * a)) + 2.0f * noise(rng);
    p.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  return p;
}

std::vector<eng::Vector2> TracedDisc(int corners) {
  // The traced outline of a disc of radius r has about 4 * sqrt(2) * r cells.
  const int r = std::max(2, static_cast<int>(std::lround(corners / 5.657)));
  // Leaves one empty cell on each side of the disc: 100 corners give r = 18 and S = 39, the centre
  // is at 19 and the disc covers 1 to 37 of the indices 0 to 38.
  const int S = 2 * r + 3;
  BoolArray m(static_cast<size_t>(S) * S);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x)
      m[static_cast<size_t>(x + y * S)] = (x - r - 1) * (x - r - 1) + (y - r - 1) * (y - r - 1) <= r * r;
  std::vector<eng::Vector2> p;
  for (auto c : ColorUtil::GetOutLine(m, {S, S})) p.emplace_back(static_cast<float>(c.x), static_cast<float>(c.y));
  return p;
}

// Returns a reference into the cache, which stays valid because std::map does not move its
// elements on later insertions. Fast and Literal therefore work on the same points.
const std::vector<eng::Vector2>& Polygon(int64_t kind, int64_t n) {
  static std::map<std::pair<int64_t, int64_t>, std::vector<eng::Vector2>> cache;
  auto& p = cache[{kind, n}];
  // An empty vector marks an entry that has not been built yet.
  if (p.empty()) p = kind == 0 ? NoisyStar(static_cast<int>(n)) : TracedDisc(static_cast<int>(n));
  return p;
}

void Triangulate_Fast(benchmark::State& state) {
  const auto& pts = Polygon(state.range(0), state.range(1));
  // The triangulator is constructed in every iteration, so its set-up is part of the measured
  // time.
  for (auto _ : state) benchmark::DoNotOptimize(Quorvel::Triangulator(pts).Triangulate());
  auto fast = Quorvel::Triangulator(pts).Triangulate();
  auto slow = literal::Triangulator{pts}.Triangulate();
  state.counters["corners"] = static_cast<double>(pts.size());
  // The four-iterator form also yields false when the lengths differ, instead of reading past the
  // shorter result.
  state.counters["identical"] = std::equal(fast.begin(), fast.end(), slow.begin(), slow.end());
  // A simple polygon with n corners splits into n - 2 triangles of three indices each, so 100
  // corners must give 294 indices.
  state.counters["complete"] = fast.size() == 3 * (pts.size() - 2);
  state.SetLabel(state.range(0) == 0 ? "noisy star" : "traced disc");
}

void Triangulate_Literal(benchmark::State& state) {
  const auto& pts = Polygon(state.range(0), state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(literal::Triangulator{pts}.Triangulate());
  state.SetLabel(state.range(0) == 0 ? "noisy star" : "traced disc");
}

void PolygonArgs(benchmark::internal::Benchmark* b) {
  for (int kind = 0; kind < 2; ++kind)
    for (int n : {100, 1000, 10000}) b->Args({kind, n});
  b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(Triangulate_Fast)->Apply(PolygonArgs);
BENCHMARK(Triangulate_Literal)->Apply(PolygonArgs);

// Each case runs its contenders back to back, so that they see the same machine load.
int RegisterLabelling() {
  for (auto [mask, type] : kLabelCases) {
    benchmark::RegisterBenchmark("Label_Fast", Label_Fast)->Args({mask, type})->Unit(benchmark::kMillisecond);
#ifdef QUORVEL_HAVE_OPENCV
    for (int bits : {16, 32})
      benchmark::RegisterBenchmark("Label_OpenCV", Label_OpenCV)->Args({mask, type, bits})->Unit(benchmark::kMillisecond);
#endif
    benchmark::RegisterBenchmark("Label_Literal", Label_Literal)
        ->Args({mask, type})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
  }
  return 0;
}
const int kRegistered = RegisterLabelling();

} // namespace

BENCHMARK_MAIN();
