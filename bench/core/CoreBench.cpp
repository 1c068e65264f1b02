// Per-frame dispatch cost per component, the cost of adding stepping objects to a large scene, and
// the cost of copying and destroying a template.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/core/Registry.hpp"

using namespace eng;

namespace {

// Every tick adds to this global, so the measured calls have an effect that the optimizer has to
// keep.
int64_t g_sink = 0;

class Ticker : public Component {
public:
  int value = 0;

protected:
  void OnFrame() override { g_sink += ++value; }
};

// Put beside each Ticker to load the frame loop with components that have nothing to do.
class Idle : public Component {}; // overrides no per-frame step

// A component of a type known to take no per-step calls (as a wall's capsules are).
class Still : public Component {
protected:
  bool declaresNoPerStepCalls() const override { return typeid(*this) == typeid(Still); }
};

EngineConfig QuietConfig() {
  EngineConfig c;
  c.consoleLog = false;
  return c;
}

// 10,000 ticking components on 1,000 objects, plus 10,000 idle components the loop must skip.
void BM_FrameDispatch(benchmark::State& state) {
  const int objects = 1000, perObject = 10;
  Engine engine(QuietConfig());
  // An empty scene gives the objects created below a place to live.
  engine.AddInlineScene("bench", R"({"objects": []})");
  SceneManager::LoadScene("bench");
  for (int i = 0; i < objects; ++i) {
    Ref<GameObject> g = GameObject::Create("o" + std::to_string(i));
    for (int k = 0; k < perObject; ++k) {
      g->AddComponent<Ticker>();
      g->AddComponent<Idle>();
    }
  }
  // One step off the clock, so that first-frame work of the new components is not measured.
  engine.Step();
  for (auto _ : state) engine.Step();
  // The rate is components per second over all iterations, and the invert flag turns it into time
  // per component. Just the 10,000 tickers are counted, so the cost of the idle ones is spread
  // over them.
  state.counters["ns_per_component"] = benchmark::Counter(
      objects * perObject, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDispatch)->Unit(benchmark::kMicrosecond);

// The floor: the same virtual calls on a flat array, no engine around them.
void BM_BareVirtualCalls(benchmark::State& state) {
  std::vector<std::unique_ptr<Component>> comps;
  // Each component is its own heap object, so the loop follows a pointer per call, without scenes
  // or objects.
  for (int i = 0; i < 10000; ++i) comps.push_back(std::make_unique<Ticker>());
  for (auto _ : state)
    for (auto& c : comps) ComponentCalls::Frame(*c);
  state.counters["ns_per_component"] =
      benchmark::Counter(10000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareVirtualCalls)->Unit(benchmark::kMicrosecond);

// A drawing stroke over a scene of M still objects: each frame one object with a per-step
// component joins the stroke, 100 frames, then the stroke goes. The frame loop's lists take each
// new object in at a cost that does not grow with M (1,000 vs 10,000).
void BM_StrokeOverScene(benchmark::State& state) {
  const int scene = static_cast<int>(state.range(0)), stroke = 100;
  Engine engine(QuietConfig());
  engine.AddInlineScene("bench", R"({"objects": []})");
  SceneManager::LoadScene("bench");
  for (int i = 0; i < scene; ++i) GameObject::Create("o" + std::to_string(i))->AddComponent<Still>();
  engine.Step();
  for (auto _ : state) {
    Ref<GameObject> root = GameObject::Create("stroke");
    for (int i = 0; i < stroke; ++i) {
      Ref<GameObject> g = GameObject::Create("piece");
      g->transform().SetParent(&root->transform(), true);
      g->AddComponent<Ticker>();
      engine.Step();
    }
    Object::DestroyImmediate(root);
    engine.Step();
  }
  state.counters["ns_per_added_object"] =
      benchmark::Counter(stroke, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StrokeOverScene)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

std::string TwentyObjectTemplate() {
  // A root with 19 descendants in a few levels, each with a component that has fields.
  std::string kids;
  // Four children with three children each make 4 + 12 = 16 objects; the three leaves below and
  // the root bring the total to 20. Numbering runs on across parents: i = 2, k = 1 is "g7".
  for (int i = 0; i < 4; ++i) {
    std::string grand;
    for (int k = 0; k < 3; ++k)
      grand += std::string(k ? "," : "") + R"({"name": "g)" + std::to_string(i * 3 + k) +
               R"(", "components": [{"type": "Ticker"}]})";
    kids += std::string(i ? "," : "") + R"({"name": "k)" + std::to_string(i) +
            R"(", "components": [{"type": "Ticker"}], "children": [)" + grand + "]}";
  }
  // The comma can always lead here, because the loop above has already written four entries.
  for (int i = 0; i < 3; ++i)
    kids += R"(, {"name": "x)" + std::to_string(i) + R"(", "components": [{"type": "Ticker"}]})";
  return R"({"objects": [{"name": "root", "components": [{"type": "Ticker"}], "children": [)" + kids + "]}]}";
}

void BM_InstantiateAndDestroyTemplate(benchmark::State& state) {
  // Comes before the template is loaded, since its text refers to the component by this name.
  TypeRegistry::Get().Add<Ticker>("Ticker");
  Engine engine(QuietConfig());
  engine.AddInlineScene("bench", R"({"objects": []})");
  SceneManager::LoadScene("bench");
  engine.AddInlineTemplate("Twenty", TwentyObjectTemplate());
  Ref<Template> t = Assets::LoadTemplate("Twenty");
  int count = 0;
  t->root().Walk([&](GameObject&) { ++count; });
  // Guards the figure: a template that lost objects would look faster. After this call the timing
  // loop does not run.
  if (count != 20) state.SkipWithError("template does not hold 20 objects");
  for (auto _ : state) {
    Ref<GameObject> g = Instantiate(t, Vector3(0), math::Identity());
    // Destroys the copy within the iteration, so its cost is timed and copies do not pile up in
    // the scene.
    Object::DestroyImmediate(g);
  }
  // Divides by the counted objects, so one figure covers copying and destroying a single object.
  state.counters["ns_per_object"] =
      benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InstantiateAndDestroyTemplate)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
