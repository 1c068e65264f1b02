// The wall's costs: one bend of the wall mesh, against a straightforward transcription of the
// bend (an array of vertex structs, a dictionary of samples, each sample from the spline's own
// sampler, and the quaternion steps per vertex) and against a plain copy of the same bytes; the cost of
// each accepted point of a 1,000-point stroke, early and late in the stroke; and the cost per
// capsule of clearing walls of 500 to 4,000 capsules.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "engine/EngineTypes.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/Engine.hpp"
#include "engine/input/Camera.hpp"
#include "engine/mesh/MeshComponents.hpp"
#include "engine/physics/Physics.hpp"
#include "game/wall/MeshBenderCustom.hpp"
#include "game/wall/WallManager.hpp"
#include "game/wall/WallTypes.hpp"

using namespace eng;

namespace {

constexpr int kColumns = 10, kRows = 10; // one tile: 100 vertices, 10 distinct x

struct World {
  std::unique_ptr<Engine> engine;
  World() {
    EngineConfig c;
    c.consoleLog = false;
    engine = std::make_unique<Engine>(c);
    RegisterEngineTypes();
    RegisterWallTypes();
    engine->AddInlineScene("bench", R"({"objects": []})");
    SceneManager::LoadScene("bench");
  }
};

// A tile one unit long: a grid across y and z, columns along x.
Ref<Mesh> Tile() {
  auto m = Assets::Create<Mesh>("Tile");
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<int> t;
  for (int c = 0; c < kColumns; ++c)
    for (int r = 0; r < kRows; ++r) {
      const float x = static_cast<float>(c) / (kColumns - 1);
      const float a = static_cast<float>(r) / kRows * 6.2831853f;
      v.emplace_back(x, 5 + 5 * std::sin(a), 0.5f * std::cos(a));
      n.push_back(glm::normalize(Vector3(0.1f, std::sin(a), std::cos(a))));
      uv.emplace_back(x, static_cast<float>(r) / kRows);
    }
  for (int c = 0; c + 1 < kColumns; ++c)
    for (int r = 0; r + 1 < kRows; ++r) {
      const int i = c * kRows + r;
      t.insert(t.end(), {i, i + 1, i + kRows, i + kRows, i + 1, i + kRows + 1});
    }
  m->SetIndexFormat(IndexFormat::UInt32);
  m->SetVertices(v);
  m->SetNormals(n);
  m->SetUVs(0, uv);
  m->SetTriangles(t);
  return m;
}

// A winding spline `length` long (about), a node every 2.5 units, as a stroke leaves it.
Ref<Spline> Stroke(float length) {
  auto s = GameObject::Create("Spline")->AddComponent<Spline>();
  std::vector<SplineNodePtr> nodes;
  for (float x = 0; x <= length + 2.5f; x += 2.5f) {
    Vector3 p(x, 0, 3 * std::sin(x * 0.05f));
    nodes.push_back(std::make_shared<SplineNode>(p, p + Vector3(0.001f, 0, 0)));
  }
  s->SetNodes(nodes);
  return s;
}

struct BendSetup {
  World world;
  Ref<MeshBenderCustom> bender;
  Ref<Spline> spline;
  Ref<Mesh> tile;
  explicit BendSetup(int64_t vertices) {
    tile = Tile();
    spline = Stroke(static_cast<float>(vertices) / (kColumns * kRows));
    auto obj = GameObject::Create("Wall");
    obj->AddComponent<MeshFilter>();
    obj->AddComponent<MeshRenderer>();
    bender = obj->AddComponent<MeshBenderCustom>();
    bender->SetSource(SourceMesh::Build(tile));
    bender->SetMode(MeshBenderCustom::FillingMode::Repeat);
    bender->SetInterval(spline, 0, 0);
  }
};

void PerVertex(benchmark::State& state, size_t vertices) {
  state.counters["ns_per_vertex"] = benchmark::Counter(
      static_cast<double>(vertices), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["vertices"] = static_cast<double>(vertices);
}

void BM_Bend(benchmark::State& state) {
  BendSetup s(state.range(0));
  std::vector<Vector3> pos, nrm;
  for (auto _ : state) {
    s.bender->Bend(pos, nrm);
    benchmark::DoNotOptimize(pos.data());
    benchmark::ClobberMemory();
  }
  PerVertex(state, pos.size());
}

// ---- the straightforward transcription

struct Bent {
  Vector3 position, normal;
};

Bent BendVertex(const MeshVertex& v, const CurveSample& s) {
  Vector3 p(0, v.position.y * s.scale.y, v.position.z * s.scale.x);
  const Quaternion roll = math::AngleAxis(s.roll, Vector3(1, 0, 0));
  p = roll * p;
  p.x = 0;
  const Vector3 n = roll * v.normal;
  const Quaternion q = s.Rotation() * math::AngleAxis(-90, Vector3(0, 1, 0));
  return {q * p + s.location, q * n};
}

void BM_BendStraightforward(benchmark::State& state) {
  BendSetup s(state.range(0));
  const SourceMesh& src = s.bender->Source();
  std::vector<Vector3> pos, nrm;
  for (auto _ : state) {
    const float len = src.length(), interval = s.spline->length();
    const int tiles = static_cast<int>(std::ceil(interval / len));
    const int whole = static_cast<int>(std::floor(interval / len));
    std::vector<Bent> bent;
    bent.reserve(src.vertices().size());
    std::unordered_map<float, CurveSample> cache;
    float offset = 0;
    for (int i = 0; i < tiles; ++i) {
      cache.clear();
      for (const MeshVertex& v : src.vertices()) {
        float key;
        float dist;
        if (i < whole) {
          key = offset + (v.position.x - src.minX());
          dist = std::min(key, interval);
        } else {
          key = std::fabs(v.position.x - src.minX()) / len;
          const float start = whole * len;
          dist = std::min(start + key * (interval - start), interval);
        }
        auto it = cache.find(key);
        if (it == cache.end()) it = cache.emplace(key, s.spline->GetSampleAtDistance(dist)).first;
        bent.push_back(BendVertex(v, it->second));
      }
      if (i < whole) offset += len;
    }
    pos.resize(bent.size());
    nrm.resize(bent.size());
    for (size_t k = 0; k < bent.size(); ++k) {
      pos[k] = bent[k].position;
      nrm[k] = bent[k].normal;
    }
    benchmark::DoNotOptimize(pos.data());
    benchmark::ClobberMemory();
  }
  PerVertex(state, pos.size());
}

// The floor: copying the bytes a bend writes (a position and a normal per vertex).
void BM_CopyFloor(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<Vector3> srcP(n, Vector3(1)), srcN(n, Vector3(2)), pos(n), nrm(n);
  for (auto _ : state) {
    std::memcpy(pos.data(), srcP.data(), n * sizeof(Vector3));
    std::memcpy(nrm.data(), srcN.data(), n * sizeof(Vector3));
    benchmark::DoNotOptimize(pos.data());
    benchmark::ClobberMemory();
  }
  PerVertex(state, n);
}

// A whole fill as the late step runs it: the bend plus the mesh rewrite (triangles, texture
// coordinates, bounds, tangents).
void BM_Fill(benchmark::State& state) {
  BendSetup s(state.range(0));
  float roll = 0;
  for (auto _ : state) {
    s.spline->nodes()[0]->SetRoll(roll += 1e-3f); // marks the bender dirty
    s.bender->ComputeIfNeeded();
  }
  PerVertex(state, static_cast<size_t>(s.bender->Result()->vertexCount()));
}

// ---- a stroke point by point

const char* kWallTemplate = R"({"objects": [{"name": "Wall", "id": "w", "components": [
  {"type": "MeshFilter"}, {"type": "MeshRenderer"}, {"type": "MeshBenderCustom"},
  {"type": "WallMesh", "MeshBender": {"ref": "w"}, "SourceMesh": {"asset": "builtin:cube"}}]}]})";

constexpr int kStrokePoints = 1000;

Vector3 StrokePoint(int i) { return Vector3(static_cast<float>(i), 0, 2 * std::sin(static_cast<float>(i) * 0.1f)); }

struct StrokeStage {
  World w;
  Ref<WallManager> manager;
  // Capsules every `spacing` units along a stroke whose points are one unit apart.
  explicit StrokeStage(float spacing) {
    w.engine->AddInlineTemplate("Wall", kWallTemplate);
    w.engine->AddInlineScene("stage", R"({"objects": [
      {"name": "Sprine", "components": [{"type": "Spline"}]},
      {"name": "WallManager", "components": [{"type": "WallManager", "Sprine": {"ref": "Sprine"},
         "WallTemplate": {"template": "Wall"}, "MinInterval": 1}]}]})");
    SceneManager::LoadScene("stage");
    Ref<WallMesh> prototype = Assets::LoadTemplate("Wall")->root().GetComponent<WallMesh>();
    prototype->Material = Assets::Create<Material>("Wall");
    prototype->ColliderRadius = spacing;
    manager = w.engine->FindGameObject("WallManager")->GetComponent<WallManager>();
  }
};

// Times AddPath for the accepted points [from, to) of a 1,000-point stroke, one unit apart, with
// capsules every `range(2)` tenths of a unit (5: the shipped wall's spacing; 10000: one capsule
// only, which leaves out the physics world's cost of taking in more static colliders). A frame
// runs after every point, as when drawing.
void BM_StrokePoints(benchmark::State& state) {
  const int from = static_cast<int>(state.range(0)), to = static_cast<int>(state.range(1));
  StrokeStage stage(static_cast<float>(state.range(2)) / 10);
  Ref<WallManager>& manager = stage.manager;
  for (auto _ : state) {
    manager->ClearStage();
    stage.w.engine->Step(); // the old wall goes
    double timed = 0;
    for (int i = 0; i < kStrokePoints; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      manager->AddPath(StrokePoint(i));
      const auto t1 = std::chrono::steady_clock::now();
      if (i >= from && i < to) timed += std::chrono::duration<double>(t1 - t0).count();
      // The frame's physics step moves the new capsules into the static tree.
      if (i % 4 == 0) stage.w.engine->Step();
    }
    state.SetIterationTime(timed);
    if (manager->PointerPathes.size() != kStrokePoints) state.SkipWithError("points were dropped");
  }
  state.counters["ns_per_point"] =
      benchmark::Counter(to - from, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Clearing a wall of about `range(0)` capsules (spacing 0.5): the stage's clear and the frame
// whose end destroys the wall and its capsules.
void BM_ClearWall(benchmark::State& state) {
  const int capsules = static_cast<int>(state.range(0));
  StrokeStage stage(0.5f);
  size_t made = 0;
  // One wall made and cleared untimed first, so that every size is timed with the world's first
  // wall behind it (otherwise the first size run also pays for the first use of everything).
  for (int i = 0; i <= capsules / 2; ++i) stage.manager->AddPath(StrokePoint(i));
  stage.w.engine->Step();
  stage.manager->ClearStage();
  stage.w.engine->Step();
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i <= capsules / 2; ++i) stage.manager->AddPath(StrokePoint(i));
    for (int i = 0; i < 4; ++i) stage.w.engine->Step(); // the capsules settle in the static tree
    made = stage.manager->WallMesh->Colliders.size();
    state.ResumeTiming();
    stage.manager->ClearStage();
    stage.w.engine->Step();
  }
  state.counters["capsules"] = static_cast<double>(made);
  state.counters["ns_per_capsule"] = benchmark::Counter(
      static_cast<double>(made), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The same clear and frame with no wall: the part of BM_ClearWall's time that does not depend on
// the number of capsules (subtract it for the cost of the capsules alone).
void BM_ClearNothing(benchmark::State& state) {
  StrokeStage stage(0.5f);
  for (int i = 0; i < 4; ++i) stage.w.engine->Step();
  for (auto _ : state) {
    stage.manager->ClearStage();
    stage.w.engine->Step();
  }
}

} // namespace

BENCHMARK(BM_Bend)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BendStraightforward)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyFloor)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fill)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrokePoints)
    ->Args({2, 100, 5})
    ->Args({900, 1000, 5})
    ->Args({2, 100, 10000})
    ->Args({900, 1000, 10000})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClearWall)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClearNothing)->Iterations(200)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
