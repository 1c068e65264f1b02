// One simulated frame of a stage (a physics step, walkers' components, the crowd update) against
// the bare coupled loop on the same bodies and navigation mesh: a DetourCrowd update, agent
// velocities copied to the Bullet bodies, one Bullet step, body positions written back to the
// agents. Frames run one fixed step each (frame time 1/50 s).
//
// Each benchmark records every frame's time; main prints the median and 90th-percentile ratios
// of ours over the bare loop for each walker count.
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineTypes.hpp"
#include "engine/anim/ParticleSystem.hpp"
#include "engine/core/CoreTypes.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/EngineInternal.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/navigation/Navigation.hpp"
#include "engine/physics/Physics.hpp"
#include "game/MoveObject.hpp"
#include "game/StageObjects.hpp"

using namespace eng;

namespace {

constexpr int kWallCapsules = 300;
constexpr float kDt = 1.0f / 50.0f;
constexpr Vector3 kTarget{0, 0, 25};

Vector3 WalkerStart(int i) {
  return {-30.0f + 2.0f * static_cast<float>(i % 31), 0, -4.0f - 2.0f * static_cast<float>(i / 31)};
}
Vector3 CapsulePos(int i) { return {-60.0f + 0.4f * static_cast<float>(i), 0, 0}; }

std::string StageJson(int walkers) {
  std::string s = R"({"objects": [{"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "components": [
    {"type": "BoxCollider", "size": [130, 1, 130]}, {"type": "NavMeshSource"}]})";
  char buf[512];
  for (int i = 0; i < kWallCapsules; ++i) {
    Vector3 p = CapsulePos(i);
    std::snprintf(buf, sizeof buf, R"(, {"name": "Cap", "layer": "WallCollider", "position": [%g, 0, 0], "components": [
      {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.25, "height": 2}]})",
                  p.x);
    s += buf;
  }
  for (int i = 0; i < walkers; ++i) {
    Vector3 p = WalkerStart(i);
    std::snprintf(buf, sizeof buf, R"(, {"name": "W", "tag": "Movable", "layer": "Walker", "position": [%g, 0, %g],
      "components": [{"type": "Rigidbody", "constraints": "FreezeRotation"},
        {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.5, "height": 2},
        {"type": "NavMeshAgent", "speed": 3.5, "acceleration": 8}, {"type": "MoveObject", "MinMove": 0.001}]})",
                  p.x, p.z);
    s += buf;
  }
  return s + "]}";
}

std::map<std::string, std::vector<double>> g_frames; // per benchmark name: frame times, seconds

struct Stage {
  std::unique_ptr<Engine> engine;
  std::vector<Ref<MoveObject>> movers;
  explicit Stage(int walkers) {
    RegisterEngineTypes();
    RegisterStageObjectTypes();
    EngineConfig c;
    c.frameTime = kDt;
    c.consoleLog = false;
    engine = std::make_unique<Engine>(c);
    engine->AddInlineScene("stage1", StageJson(walkers));
    EngineInternal::LoadSceneNow(*engine, "stage1", LoadSceneMode::Single);
    engine->Step();
    movers = engine->FindObjectsOfType<MoveObject>();
    for (auto& m : movers) m->StartMove();
  }
  void Frame() {
    for (auto& m : movers) m->SetTargetPosition(kTarget); // the game manager's part
    engine->Step();
  }
};

void BM_OurFrame(benchmark::State& state) {
  Stage stage(static_cast<int>(state.range(0)));
  std::vector<double> times;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    stage.Frame();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  g_frames["ours/" + std::to_string(state.range(0))] = times;
}

// The same bodies and mesh driven by Bullet and DetourCrowd directly.
struct Bare {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape groundShape{btVector3(65, 0.5f, 65)};
  btCapsuleShape wallShape{0.25f, 1.5f};
  btCapsuleShape walkerShape{0.5f, 1.0f};
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  dtCrowd* crowd = dtAllocCrowd();
  dtNavMeshQuery* query = dtAllocNavMeshQuery();
  std::unique_ptr<Engine> meshOwner; // builds the same navigation mesh
  // `shared`: the mesh of a running stage (only one engine runs at a time); null: build one.
  explicit Bare(int walkers, const dtNavMesh* shared = nullptr) {
    if (!shared) {
      RegisterEngineTypes();
      EngineConfig c;
      c.consoleLog = false;
      meshOwner = std::make_unique<Engine>(c);
      meshOwner->AddInlineScene("ground", R"({"objects": [{"name": "Ground", "position": [0, -0.5, 0], "components": [
        {"type": "BoxCollider", "size": [130, 1, 130]}, {"type": "NavMeshSource"}]}]})");
      Scene s = EngineInternal::LoadSceneNow(*meshOwner, "ground", LoadSceneMode::Single).handleValue();
      shared = NavMesh::DetourMesh(s);
    }
    auto* nav = const_cast<dtNavMesh*>(shared);
    query->init(nav, 2048);
    crowd->init(std::max(walkers, 1), 0.5f, nav);
    world.setGravity(btVector3(0, -9.81f, 0));
    auto addStatic = [&](btCollisionShape* shape, btVector3 p) {
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(shape);
      o->setWorldTransform(btTransform(btQuaternion::getIdentity(), p));
      world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
      statics.push_back(std::move(o));
    };
    addStatic(&groundShape, btVector3(0, -0.5f, 0));
    for (int i = 0; i < kWallCapsules; ++i) addStatic(&wallShape, btVector3(CapsulePos(i).x, 1, 0));
    btVector3 inertia;
    walkerShape.calculateLocalInertia(1, inertia);
    dtQueryFilter filter;
    float ext[3] = {2, 4, 2};
    for (int i = 0; i < walkers; ++i) {
      Vector3 p = WalkerStart(i);
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &walkerShape, inertia);
      info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, 1, p.z));
      auto b = std::make_unique<btRigidBody>(info);
      b->setAngularFactor(0);
      b->setActivationState(DISABLE_DEACTIVATION);
      world.addRigidBody(b.get());
      bodies.push_back(std::move(b));
      dtCrowdAgentParams ap{};
      ap.radius = 0.5f;
      ap.height = 2;
      ap.maxAcceleration = 8;
      ap.maxSpeed = 3.5f;
      ap.collisionQueryRange = 6;
      ap.pathOptimizationRange = 15;
      ap.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
      float pos[3] = {p.x, 0, p.z};
      int idx = crowd->addAgent(pos, &ap);
      float t[3] = {kTarget.x, kTarget.y, kTarget.z}, nearest[3];
      dtPolyRef ref = 0;
      query->findNearestPoly(t, ext, &filter, &ref, nearest);
      crowd->requestMoveTarget(idx, ref, nearest);
    }
  }
  ~Bare() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
    for (auto& o : statics) world.removeCollisionObject(o.get());
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
  }
  void Frame() {
    crowd->update(kDt, nullptr);
    for (size_t i = 0; i < bodies.size(); ++i) {
      const dtCrowdAgent* ag = crowd->getAgent(static_cast<int>(i));
      bodies[i]->setLinearVelocity(btVector3(ag->vel[0], ag->vel[1], ag->vel[2]));
    }
    world.stepSimulation(kDt, 1, kDt);
    dtQueryFilter filter;
    for (size_t i = 0; i < bodies.size(); ++i) {
      dtCrowdAgent* ag = crowd->getEditableAgent(static_cast<int>(i));
      const btVector3& o = bodies[i]->getWorldTransform().getOrigin();
      float p[3] = {o.x(), o.y() - 1, o.z()};
      ag->corridor.movePosition(p, query, &filter);
      dtVcopy(ag->npos, ag->corridor.getPos());
    }
  }
};

void BM_BareLoop(benchmark::State& state) {
  Bare bare(static_cast<int>(state.range(0)));
  std::vector<double> times;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    bare.Frame();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  g_frames["bare/" + std::to_string(state.range(0))] = times;
}

// Both loops step in turn, one frame each per iteration, so load from elsewhere on the machine
// falls on both alike; the figures in main come from these paired runs.
void BM_Paired(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  Stage stage(n);
  Bare bare(n, NavMesh::DetourMesh(SceneManager::GetActiveScene()));
  std::vector<double> ours, base;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    bare.Frame();
    auto t1 = std::chrono::steady_clock::now();
    stage.Frame();
    auto t2 = std::chrono::steady_clock::now();
    base.push_back(std::chrono::duration<double>(t1 - t0).count());
    ours.push_back(std::chrono::duration<double>(t2 - t1).count());
  }
  g_frames["bare/" + std::to_string(n)] = base;
  g_frames["ours/" + std::to_string(n)] = ours;
}

BENCHMARK(BM_BareLoop)->Arg(10)->Arg(100)->Arg(500)->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OurFrame)->Arg(10)->Arg(100)->Arg(500)->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Paired)->Arg(10)->Arg(100)->Arg(500)->Iterations(500)->Unit(benchmark::kMicrosecond);

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

} // namespace

int main(int argc, char** argv) {
  Log::SetConsole(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (int n : {10, 100, 500}) {
    auto& ours = g_frames["ours/" + std::to_string(n)];
    auto& bare = g_frames["bare/" + std::to_string(n)];
    if (ours.empty() || bare.empty()) continue;
    double m = Quantile(ours, 0.5) / Quantile(bare, 0.5), p = Quantile(ours, 0.9) / Quantile(bare, 0.9);
    std::printf("walkers %3d: median %.1f us vs %.1f us (ratio %.2f, goal <= 1.25); p90 %.1f us vs %.1f us (ratio "
                "%.2f, goal <= 1.5)\n",
                n, Quantile(ours, 0.5) * 1e6, Quantile(bare, 0.5) * 1e6, m, Quantile(ours, 0.9) * 1e6,
                Quantile(bare, 0.9) * 1e6, p);
  }
  return 0;
}
