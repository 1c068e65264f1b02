// One simulated frame of a stage (a physics step, walkers' components, the crowd update, the
// contacts delivered) against the bare coupled loop a careful engineer writes on the same bodies
// and navigation mesh: a DetourCrowd update, agent velocities copied to the Bullet bodies, one
// Bullet step with the statics asleep (out of the per-step bounding-box refresh), the touching
// contact points read from the manifolds after the step and sorted by pair, body positions
// written back to the agents. Frames run one fixed step each (frame time 1/50 s).
//
// Configurations: walkers in rows of 31 (the stage's layout) or 61 (a wide one), 0 (an idle
// frame) to 1,000 walkers, 300 to 10,000 static capsules (a wall of 300 across the walkers' way,
// the rest in rows beyond the target). Both loops step in turn, one frame each per iteration;
// main prints the median and 90th-percentile ratios of ours over the bare loop.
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

constexpr int kRowCapsules = 300;
constexpr float kDt = 1.0f / 50.0f;
constexpr Vector3 kTarget{0, 0, 25};

struct Config {
  int columns, walkers, capsules;
  std::string Name() const {
    return std::to_string(columns) + "/" + std::to_string(walkers) + "/" + std::to_string(capsules);
  }
};

Vector3 WalkerStart(const Config& c, int i) {
  const float half = static_cast<float>(c.columns - 1);
  return {-half + 2.0f * static_cast<float>(i % c.columns), 0, -4.0f - 2.0f * static_cast<float>(i / c.columns)};
}
// The first row crosses the walkers' way at z = 0; the others stand beyond the target.
Vector3 CapsulePos(int i) {
  const int row = i / kRowCapsules;
  return {-60.0f + 0.4f * static_cast<float>(i % kRowCapsules), 0, row == 0 ? 0.0f : 30.0f + static_cast<float>(row)};
}

std::string StageJson(const Config& c) {
  std::string s = R"({"objects": [{"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "components": [
    {"type": "BoxCollider", "size": [160, 1, 160]}, {"type": "NavMeshSource"}]})";
  char buf[512];
  for (int i = 0; i < c.capsules; ++i) {
    Vector3 p = CapsulePos(i);
    std::snprintf(buf, sizeof buf,
                  R"(, {"name": "Cap", "layer": "WallCollider", "position": [%g, 0, %g], "components": [
      {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.25, "height": 2}]})",
                  p.x, p.z);
    s += buf;
  }
  for (int i = 0; i < c.walkers; ++i) {
    Vector3 p = WalkerStart(c, i);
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
  explicit Stage(const Config& cfg) {
    RegisterEngineTypes();
    RegisterStageObjectTypes();
    EngineConfig c;
    c.frameTime = kDt;
    c.consoleLog = false;
    engine = std::make_unique<Engine>(c);
    engine->AddInlineScene("stage1", StageJson(cfg));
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

// The same bodies and mesh driven by Bullet and DetourCrowd directly.
struct Bare {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape groundShape{btVector3(80, 0.5f, 80)};
  btCapsuleShape wallShape{0.25f, 1.5f};
  btCapsuleShape walkerShape{0.5f, 1.0f};
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  dtCrowd* crowd = dtAllocCrowd();
  dtNavMeshQuery* query = dtAllocNavMeshQuery();
  std::unique_ptr<Engine> meshOwner; // builds the same navigation mesh
  struct Touch {
    const btCollisionObject* a;
    const btCollisionObject* b;
    uint32_t order;
    btVector3 point, normal;
    btScalar distance;
  };
  std::vector<Touch> touches; // this step's touching points, by pair
  // `shared`: the mesh of a running stage (only one engine runs at a time).
  Bare(const Config& cfg, const dtNavMesh* shared) {
    auto* nav = const_cast<dtNavMesh*>(shared);
    query->init(nav, 2048);
    crowd->init(std::max(cfg.walkers, 1), 0.5f, nav);
    world.setGravity(btVector3(0, -9.81f, 0));
    // Only active objects are refreshed each step; statics sleep, so they settle in the static tree.
    world.setForceUpdateAllAabbs(false);
    auto addStatic = [&](btCollisionShape* shape, btVector3 p) {
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(shape);
      o->setWorldTransform(btTransform(btQuaternion::getIdentity(), p));
      o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
      o->setActivationState(ISLAND_SLEEPING);
      world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
      statics.push_back(std::move(o));
    };
    addStatic(&groundShape, btVector3(0, -0.5f, 0));
    for (int i = 0; i < cfg.capsules; ++i) addStatic(&wallShape, btVector3(CapsulePos(i).x, 1, CapsulePos(i).z));
    btVector3 inertia;
    walkerShape.calculateLocalInertia(1, inertia);
    dtQueryFilter filter;
    float ext[3] = {2, 4, 2};
    for (int i = 0; i < cfg.walkers; ++i) {
      Vector3 p = WalkerStart(cfg, i);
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
    touches.clear();
    uint32_t order = 0;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      for (int j = 0; j < m->getNumContacts(); ++j) {
        const btManifoldPoint& p = m->getContactPoint(j);
        if (p.getDistance() > 0.001f) continue;
        const bool swap = m->getBody1() < m->getBody0();
        touches.push_back({swap ? m->getBody1() : m->getBody0(), swap ? m->getBody0() : m->getBody1(), order++,
                           (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f,
                           swap ? -p.m_normalWorldOnB : p.m_normalWorldOnB, p.getDistance()});
      }
    }
    std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) {
      if (x.a != y.a) return x.a < y.a;
      if (x.b != y.b) return x.b < y.b;
      return x.order < y.order;
    });
    benchmark::DoNotOptimize(touches.data());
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

// Both loops step in turn, one frame each per iteration, so load from elsewhere on the machine
// falls on both alike; the figures in main come from these paired runs.
void BM_Paired(benchmark::State& state) {
  const Config cfg{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                   static_cast<int>(state.range(2))};
  Stage stage(cfg);
  Bare bare(cfg, NavMesh::DetourMesh(SceneManager::activeScene()));
  for (int i = 0; i < 5; ++i) { // both settle: statics into their static trees
    bare.Frame();
    stage.Frame();
  }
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
  g_frames["bare/" + cfg.Name()] = base;
  g_frames["ours/" + cfg.Name()] = ours;
}

std::vector<Config> Configs() {
  std::vector<Config> out;
  for (int columns : {31, 61})
    for (int capsules : {300, 3000, 10000})
      for (int walkers : {0, 10, 100, 500, 1000})
        if (walkers > 0 || columns == 31) out.push_back({columns, walkers, capsules});
  return out;
}

void RegisterAll() {
  for (const Config& c : Configs())
    benchmark::RegisterBenchmark("BM_Paired", BM_Paired)
        ->Args({c.columns, c.walkers, c.capsules})
        ->Iterations(500)
        ->Unit(benchmark::kMicrosecond);
}

// Takes a copy because it sorts. The index is rounded down without interpolation: 500 samples give
// index 249 for 0.5 and 449 for 0.9.
double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

} // namespace

int main(int argc, char** argv) {
  Log::SetConsole(false);
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const Config& c : Configs()) {
    auto& ours = g_frames["ours/" + c.Name()];
    auto& bare = g_frames["bare/" + c.Name()];
    if (ours.empty() || bare.empty()) continue;
    double m = Quantile(ours, 0.5) / Quantile(bare, 0.5), p = Quantile(ours, 0.9) / Quantile(bare, 0.9);
    std::printf("columns %2d walkers %4d capsules %5d: median %8.1f us vs %8.1f us (ratio %.2f, goal <= 1.1); "
                "p90 %8.1f us vs %8.1f us (ratio %.2f, goal <= 1.25)\n",
                c.columns, c.walkers, c.capsules, Quantile(ours, 0.5) * 1e6, Quantile(bare, 0.5) * 1e6, m,
                Quantile(ours, 0.9) * 1e6, Quantile(bare, 0.9) * 1e6, p);
  }
  return 0;
}
