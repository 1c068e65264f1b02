#include "engine/navigation/Navigation.hpp"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Engine.hpp"
#include "engine/core/EngineInternal.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Registry.hpp"
#include "engine/core/SceneData.hpp"
#include "engine/core/Time.hpp"
#include "engine/navigation/NavBuild.hpp"
#include "engine/physics/Physics.hpp"

namespace eng {

namespace {
constexpr int kCrowdStartCapacity = 32;
constexpr int kQueryMaxNodes = 2048; // search nodes of a scene's mesh query

struct NavMeshFree {
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
  void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};
} // namespace

struct SceneMesh {
  int scene = 0;
  uint64_t serial = 0;
  std::unique_ptr<dtNavMesh, NavMeshFree> nav;
  std::unique_ptr<dtNavMeshQuery, NavMeshFree> query;
  std::unique_ptr<dtCrowd, NavMeshFree> crowd;
  int crowdCapacity = 0;
  float crowdRadius = 0;
  float bmin[3]{}, bmax[3]{};
  dtQueryFilter filter;
  std::vector<dtPolyRef> scratch;
};

// A crowd index is reused by the next agent added: an agent holds its slot, and the slot knows
// which mesh (by serial) its index belongs to, so a stale index is never used.
struct NavAgentSlot {
  NavMeshAgent* agent = nullptr;
  SceneMesh* mesh = nullptr;
  uint64_t meshSerial = 0;
  int index = -1;
  float paramsKey[6]{};
};

class NavigationSystem final : public EngineSystem {
public:
  static NavigationSystem* Find() {
    Engine* e = Engine::Current();
    return e ? e->FindSystem<NavigationSystem>() : nullptr;
  }
  static NavigationSystem& Get() { return Engine::Get().System<NavigationSystem>(); }

  void SceneLoaded(Scene s) override { Rebuild(s); }
  void SceneUnloading(Scene s) override { Drop(s.handle); }
  void AfterFrame() override { Update(Time::deltaTime()); }
  void Shutdown() override {
    for (auto& slot : slots_) Detach(*slot);
    meshes_.clear();
  }

  bool Rebuild(Scene s);
  void Drop(int scene);
  void Update(float dt);
  NavAgentSlot* Register(NavMeshAgent& a);
  void Unregister(NavAgentSlot* slot);
  bool Sample(Vector3 p, float maxDistance, int mask, NavMeshHit& hit, dtPolyRef* refOut = nullptr,
              SceneMesh* only = nullptr);
  SceneMesh* MeshOf(int scene) {
    for (auto& m : meshes_)
      if (m->scene == scene) return m.get();
    return nullptr;
  }
  bool Any() const { return !meshes_.empty(); }
  std::vector<Vector3> Triangles(int scene);
  const dtCrowdAgent* CrowdAgent(const NavAgentSlot* slot) const {
    if (!slot || !slot->mesh || slot->index < 0) return nullptr;
    return slot->mesh->crowd->getAgent(slot->index);
  }

private:
  SceneMesh* MeshFor(NavMeshAgent& a);
  void Attach(NavAgentSlot& slot, SceneMesh& m);
  void Detach(NavAgentSlot& slot);
  bool InitCrowd(SceneMesh& m, int capacity, float radius);
  dtCrowdAgentParams Params(const NavMeshAgent& a) const;
  void Relocate(NavAgentSlot& slot, Vector3 pos);

  std::vector<std::unique_ptr<SceneMesh>> meshes_;
  std::vector<std::unique_ptr<NavAgentSlot>> slots_; // registration order: runs repeat exactly
  uint64_t nextSerial_ = 1;
};

bool NavigationSystem::Rebuild(Scene s) {
  Drop(s.handle);
  SceneData* sd = EngineInternal::SceneByHandle(Engine::Get(), s.handle);
  if (!sd) return false;
  NavGeometry geo;
  std::vector<NavObstacleArea> obstacles;
  for (GameObject* root : sd->roots)
    root->Walk([&](GameObject& g) {
      if (!g.activeInHierarchy()) return;
      if (auto src = g.GetComponent<NavMeshSource>(); src && src->enabled()) geo.AddSource(g);
      for (auto& o : g.GetComponents<NavMeshObstacle>())
        if (o->enabled()) obstacles.push_back(NavObstacleArea::Of(*o));
    });
  if (geo.tris.empty()) return false;

  const std::string where = "navigation mesh of scene '" + sd->name + "'";
  NavMeshBuildSettings bs = NavMeshBuildSettings::FromProject();
  BuiltNavMesh built;
  if (!BuildNavMesh(geo, obstacles, bs, where, built)) return false;
  auto fail = [&](const char* stage) {
    Log::Error(where + ": " + stage + " failed");
    return false;
  };
  auto m = std::make_unique<SceneMesh>();
  m->scene = s.handle;
  m->serial = nextSerial_++;
  m->nav.reset(built.nav.release());
  m->query.reset(dtAllocNavMeshQuery());
  if (dtStatusFailed(m->query->init(m->nav.get(), kQueryMaxNodes))) return fail("Detour query");
  rcVcopy(m->bmin, built.bmin);
  rcVcopy(m->bmax, built.bmax);
  m->filter.setIncludeFlags(0xffff);
  m->scratch.resize(static_cast<size_t>(built.polyCount) + 16);
  if (!InitCrowd(*m, kCrowdStartCapacity, bs.agentRadius)) return fail("crowd");
  meshes_.push_back(std::move(m));
  return true;
}

void NavigationSystem::Drop(int scene) {
  for (auto it = meshes_.begin(); it != meshes_.end(); ++it)
    if ((*it)->scene == scene) {
      for (auto& slot : slots_)
        if (slot->mesh == it->get()) Detach(*slot);
      meshes_.erase(it);
      return;
    }
}

bool NavigationSystem::InitCrowd(SceneMesh& m, int capacity, float radius) {
  m.crowd.reset(dtAllocCrowd());
  if (!m.crowd->init(capacity, radius, m.nav.get())) return false;
  m.crowdCapacity = capacity;
  m.crowdRadius = radius;
  m.crowd->getEditableFilter(0)->setIncludeFlags(0xffff);
  dtObstacleAvoidanceParams ap = *m.crowd->getObstacleAvoidanceParams(0);
  ap.adaptiveDivs = 5;
  ap.adaptiveRings = 2;
  ap.adaptiveDepth = 1;
  m.crowd->setObstacleAvoidanceParams(0, &ap);
  return true;
}

bool NavigationSystem::Sample(Vector3 p, float maxDistance, int mask, NavMeshHit& hit, dtPolyRef* refOut,
                              SceneMesh* only) {
  hit = NavMeshHit{};
  if (!(maxDistance >= 0) || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  dtQueryFilter filter;
  filter.setIncludeFlags(static_cast<unsigned short>(mask & 0xffff));
  double best = std::numeric_limits<double>::infinity();
  for (auto& mp : meshes_) {
    SceneMesh& m = *mp;
    if (only && only != &m) continue;
    // Detour's nearest-poly search walks every tile cell that its box covers and quietly finds
    // nothing for huge boxes: search only the part of the box that overlaps the mesh, starting
    // small and growing, so a nearby point costs a nearby query.
    // Detour's closest-point code overflows (and crashes) on points about 1e19 away: ask it about
    // the point moved to within a million units of the mesh; distances are still measured from p.
    float pos[3];
    for (int i = 0; i < 3; ++i) pos[i] = std::clamp(p[i], m.bmin[i] - 1e6f, m.bmax[i] + 1e6f);
    double reach = 0;
    for (int i = 0; i < 3; ++i)
      reach = std::max({reach, std::fabs(double(p[i]) - m.bmin[i]), std::fabs(double(p[i]) - m.bmax[i])});
    double limit = std::min<double>(maxDistance, reach + 1.0);
    for (double half = std::min(2.0, limit);; half = std::min(half * 4.0, limit)) {
      float lo[3], hi[3];
      bool empty = false, whole = true;
      for (int i = 0; i < 3; ++i) {
        double a = std::max<double>(double(p[i]) - half, m.bmin[i]);
        double b = std::min<double>(double(p[i]) + half, m.bmax[i]);
        if (a > b) empty = true;
        whole = whole && a <= m.bmin[i] && b >= m.bmax[i];
        lo[i] = static_cast<float>(a);
        hi[i] = static_cast<float>(b);
      }
      double found = std::numeric_limits<double>::infinity();
      if (!empty) {
        float center[3], ext[3];
        for (int i = 0; i < 3; ++i) {
          center[i] = (lo[i] + hi[i]) * 0.5f;
          ext[i] = std::max((hi[i] - lo[i]) * 0.5f, 0.01f);
        }
        int count = 0;
        if (dtStatusFailed(m.query->queryPolygons(center, ext, &filter, m.scratch.data(), &count,
                                                  static_cast<int>(m.scratch.size()))))
          count = 0;
        for (int i = 0; i < count; ++i) {
          float closest[3];
          bool over = false;
          dtPolyRef ref = m.scratch[static_cast<size_t>(i)];
          if (dtStatusFailed(m.query->closestPointOnPoly(ref, pos, closest, &over))) continue;
          double qx = double(closest[0]) - pos[0], qy = double(closest[1]) - pos[1], qz = double(closest[2]) - pos[2];
          double d = std::sqrt(qx * qx + qy * qy + qz * qz); // from the point Detour was asked about
          found = std::min(found, d);
          if (d < best) {
            best = d;
            double dx = double(closest[0]) - p.x, dy = double(closest[1]) - p.y, dz = double(closest[2]) - p.z;
            hit.position = {closest[0], closest[1], closest[2]};
            hit.distance = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
            unsigned char area = 0;
            m.nav->getPolyArea(ref, &area);
            hit.mask = 1 << area;
            hit.hit = true;
            if (refOut) *refOut = ref;
          }
        }
      }
      // A point within `half` is the nearest of the whole mesh: nothing outside the box is closer.
      if (found <= half || half >= limit || whole) break; // a box over the whole mesh is final
    }
  }
  if (!hit.hit || hit.distance > maxDistance) {
    hit = NavMeshHit{};
    hit.distance = kMaxFloat;
    return false;
  }
  return true;
}

std::vector<Vector3> NavigationSystem::Triangles(int scene) {
  std::vector<Vector3> out;
  SceneMesh* m = MeshOf(scene);
  if (!m) return out;
  const dtNavMesh& nav = *m->nav;
  for (int t = 0; t < nav.getMaxTiles(); ++t) {
    const dtMeshTile* tile = nav.getTile(t);
    if (!tile || !tile->header) continue;
    for (int i = 0; i < tile->header->polyCount; ++i) {
      const dtPoly& poly = tile->polys[i];
      if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
      const dtPolyDetail& pd = tile->detailMeshes[i];
      for (int j = 0; j < pd.triCount; ++j) {
        const unsigned char* tri = &tile->detailTris[(pd.triBase + static_cast<unsigned>(j)) * 4];
        for (int k = 0; k < 3; ++k) {
          const float* v = tri[k] < poly.vertCount ? &tile->verts[poly.verts[tri[k]] * 3]
                                                   : &tile->detailVerts[(pd.vertBase + tri[k] - poly.vertCount) * 3];
          out.push_back({v[0], v[1], v[2]});
        }
      }
    }
  }
  return out;
}

NavAgentSlot* NavigationSystem::Register(NavMeshAgent& a) {
  auto slot = std::make_unique<NavAgentSlot>();
  slot->agent = &a;
  slots_.push_back(std::move(slot));
  return slots_.back().get();
}

void NavigationSystem::Unregister(NavAgentSlot* slot) {
  Detach(*slot);
  std::erase_if(slots_, [slot](auto& s) { return s.get() == slot; });
}

SceneMesh* NavigationSystem::MeshFor(NavMeshAgent& a) {
  if (SceneMesh* own = MeshOf(a.gameObject().scene().handle)) return own;
  return meshes_.empty() ? nullptr : meshes_.front().get();
}

dtCrowdAgentParams NavigationSystem::Params(const NavMeshAgent& a) const {
  dtCrowdAgentParams p{};
  p.radius = std::max(a.radius, 0.01f);
  p.height = std::max(a.height, 0.01f);
  p.maxAcceleration = std::max(a.acceleration, 0.0f);
  p.maxSpeed = std::max(a.speed, 0.0f);
  p.collisionQueryRange = p.radius * 12.0f;
  p.pathOptimizationRange = p.radius * 30.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  if (a.obstacleAvoidance) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
  p.obstacleAvoidanceType = 0;
  p.separationWeight = 0;
  p.queryFilterType = 0;
  return p;
}

void NavigationSystem::Attach(NavAgentSlot& slot, SceneMesh& m) {
  NavMeshAgent& a = *slot.agent;
  dtCrowdAgentParams params = Params(a);
  if (params.radius > m.crowdRadius || [&] {
        int used = 0;
        for (auto& s : slots_) used += s->mesh == &m;
        return used >= m.crowdCapacity;
      }()) {
    // Grow (or widen) the crowd and put its agents back where they stand.
    std::vector<NavAgentSlot*> members;
    for (auto& s : slots_)
      if (s->mesh == &m) members.push_back(s.get());
    for (NavAgentSlot* s : members) Detach(*s);
    int cap = m.crowdCapacity;
    while (cap <= static_cast<int>(members.size())) cap *= 2;
    if (!InitCrowd(m, cap, std::max(m.crowdRadius, params.radius))) {
      Log::Error("navigation: the crowd of " + std::to_string(cap) + " agents could not be made");
      return;
    }
    for (NavAgentSlot* s : members) Attach(*s, m);
  }
  Vector3 pos = a.transform().position();
  NavMeshHit hit;
  dtPolyRef ref = 0;
  Vector3 start = Sample(pos, kMaxFloat, nav::kAllAreas, hit, &ref, &m) ? hit.position : pos;
  float p[3] = {start.x, start.y, start.z};
  int idx = m.crowd->addAgent(p, &params);
  if (idx < 0) {
    Log::Error("navigation: agent '" + a.gameObject().name() + "' could not join its crowd");
    return;
  }
  slot.mesh = &m;
  slot.meshSerial = m.serial;
  slot.index = idx;
  float key[6] = {
      params.radius, params.height, params.maxAcceleration, params.maxSpeed, static_cast<float>(params.updateFlags), 0};
  std::copy(std::begin(key), std::end(key), slot.paramsKey);
  a.requestedValid_ = false;
}

void NavigationSystem::Detach(NavAgentSlot& slot) {
  if (slot.mesh && slot.index >= 0) slot.mesh->crowd->removeAgent(slot.index);
  slot.mesh = nullptr;
  slot.meshSerial = 0;
  slot.index = -1;
  if (slot.agent) {
    slot.agent->velocity_ = Vector3(0);
    slot.agent->requestedValid_ = false;
  }
}

void NavigationSystem::Relocate(NavAgentSlot& slot, Vector3 pos) {
  SceneMesh& m = *slot.mesh;
  dtCrowdAgent* ag = m.crowd->getEditableAgent(slot.index);
  NavMeshHit hit;
  dtPolyRef ref = 0;
  if (!Sample(pos, kMaxFloat, nav::kAllAreas, hit, &ref, &m)) return;
  float p[3] = {hit.position.x, hit.position.y, hit.position.z};
  ag->corridor.reset(ref, p);
  ag->boundary.reset();
  ag->state = DT_CROWDAGENT_STATE_WALKING;
  dtVcopy(ag->npos, p);
  slot.agent->requestedValid_ = false; // plan again from here
}

void NavigationSystem::Update(float dt) {
  std::vector<SceneMesh*> active;
  for (auto& sp : slots_) {
    NavAgentSlot& slot = *sp;
    NavMeshAgent& a = *slot.agent;
    SceneMesh* want = MeshFor(a);
    if (slot.mesh != want || (want && slot.meshSerial != want->serial)) {
      Detach(slot);
      if (want) Attach(slot, *want);
    }
    if (!slot.mesh) {
      a.velocity_ = Vector3(0);
      continue;
    }
    SceneMesh& m = *slot.mesh;
    dtCrowdAgentParams params = Params(a);
    float key[6] = {params.radius,
                    params.height,
                    params.maxAcceleration,
                    params.maxSpeed,
                    static_cast<float>(params.updateFlags),
                    0};
    if (!std::equal(std::begin(key), std::end(key), slot.paramsKey)) {
      m.crowd->updateAgentParameters(slot.index, &params);
      std::copy(std::begin(key), std::end(key), slot.paramsKey);
    }
    dtCrowdAgent* ag = m.crowd->getEditableAgent(slot.index);
    // Start from where the object really is.
    Vector3 pos = a.transform().position();
    float p[3] = {pos.x, pos.y, pos.z};
    if (ag->state != DT_CROWDAGENT_STATE_WALKING) {
      Relocate(slot, pos);
    } else if (dtVdist2DSqr(p, ag->npos) > 1e-10f) {
      bool moved = ag->corridor.movePosition(p, m.query.get(), &m.filter);
      const float* cp = ag->corridor.getPos();
      float gap = std::sqrt(dtVdist2DSqr(cp, p));
      if (!moved || gap > a.radius + 0.5f)
        Relocate(slot, pos); // pushed off the mesh or moved far: find it again
      else
        dtVcopy(ag->npos, cp);
    }
    if (a.stopped_ || !a.hasDestination_) {
      if (ag->targetState != DT_CROWDAGENT_TARGET_NONE) m.crowd->resetMoveTarget(slot.index);
      a.requestedValid_ = false;
    } else if (!a.requestedValid_ || math::SqrMagnitude(a.requested_ - a.destination_) > 1e-8f) {
      NavMeshHit hit;
      dtPolyRef ref = 0;
      if (Sample(a.destination_, kMaxFloat, a.areaMask, hit, &ref, &m)) {
        float t[3] = {hit.position.x, hit.position.y, hit.position.z};
        m.crowd->requestMoveTarget(slot.index, ref, t);
        a.target_ = hit.position;
      }
      a.requested_ = a.destination_;
      a.requestedValid_ = true;
    }
    if (std::find(active.begin(), active.end(), &m) == active.end()) active.push_back(&m);
  }
  if (dt > 0)
    for (SceneMesh* m : active) m->crowd->update(dt, nullptr);
  for (auto& sp : slots_) {
    NavAgentSlot& slot = *sp;
    if (!slot.mesh) continue;
    NavMeshAgent& a = *slot.agent;
    dtCrowdAgent* ag = slot.mesh->crowd->getEditableAgent(slot.index);
    bool hold = a.stopped_ || !a.hasDestination_;
    if (!hold && a.stoppingDistance > 0 && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
      const float* tp = ag->targetPos;
      if (std::sqrt(dtVdist2DSqr(ag->npos, tp)) <= a.stoppingDistance) hold = true;
    }
    if (hold) {
      dtVset(ag->vel, 0, 0, 0);
      dtVset(ag->dvel, 0, 0, 0);
      dtVset(ag->nvel, 0, 0, 0);
    }
    a.velocity_ = {ag->vel[0], ag->vel[1], ag->vel[2]};
    Transform& t = a.transform();
    if (a.updatePosition_ && !hold) t.SetPosition({ag->npos[0], ag->npos[1], ag->npos[2]});
    Vector3 flat(a.velocity_.x, 0, a.velocity_.z);
    if (a.updateRotation_ && dt > 0 && math::SqrMagnitude(flat) > 1e-4f) {
      Quaternion want = math::LookRotation(flat);
      Quaternion cur = t.rotation();
      float d = glm::dot(cur, want);
      float angle = 2.0f * std::acos(std::min(1.0f, std::fabs(d))) * kRad2Deg;
      if (angle > 1e-3f) {
        float step = a.angularSpeed * dt;
        t.SetRotation(step >= angle ? want : glm::slerp(cur, want, step / angle));
      }
    }
  }
}

// ---- NavMesh

bool NavMesh::SamplePosition(Vector3 source, NavMeshHit& hit, float maxDistance, int areaMask) {
  auto* s = NavigationSystem::Find();
  if (!s) {
    hit = NavMeshHit{};
    return false;
  }
  return s->Sample(source, maxDistance, areaMask, hit);
}

bool NavMesh::Exists() {
  auto* s = NavigationSystem::Find();
  return s && s->Any();
}

bool NavMesh::SceneHasMesh(Scene scene) {
  auto* s = NavigationSystem::Find();
  return s && s->MeshOf(scene.handle);
}

bool NavMesh::Rebuild(Scene scene) { return NavigationSystem::Get().Rebuild(scene); }

std::vector<Vector3> NavMesh::Triangles(Scene scene) {
  auto* s = NavigationSystem::Find();
  return s ? s->Triangles(scene.handle) : std::vector<Vector3>{};
}

const dtNavMesh* NavMesh::DetourMesh(Scene scene) {
  auto* s = NavigationSystem::Find();
  SceneMesh* m = s ? s->MeshOf(scene.handle) : nullptr;
  return m ? m->nav.get() : nullptr;
}

// ---- NavMeshAgent

void NavMeshSource::OnEnable() { NavigationSystem::Get(); }

NavMeshAgent::~NavMeshAgent() {
  if (slot_)
    if (auto* s = NavigationSystem::Find()) s->Unregister(slot_);
}

void NavMeshAgent::OnEnable() {
  if (!slot_) slot_ = NavigationSystem::Get().Register(*this);
}

void NavMeshAgent::OnDisable() {
  if (slot_)
    if (auto* s = NavigationSystem::Find()) s->Unregister(slot_);
  slot_ = nullptr;
  velocity_ = Vector3(0);
}

bool NavMeshAgent::SetDestination(Vector3 target) {
  destination_ = target;
  hasDestination_ = true;
  // The path is planned at the next update, from the mesh point nearest the target.
  return NavMesh::Exists();
}

bool NavMeshAgent::hasPath() const {
  auto* s = NavigationSystem::Find();
  const dtCrowdAgent* ag = s ? s->CrowdAgent(slot_) : nullptr;
  return ag && ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() > 0;
}

bool NavMeshAgent::isOnNavMesh() const {
  auto* s = NavigationSystem::Find();
  const dtCrowdAgent* ag = s ? s->CrowdAgent(slot_) : nullptr;
  return ag && ag->state == DT_CROWDAGENT_STATE_WALKING;
}

float NavMeshAgent::remainingDistance() const {
  if (!hasDestination_) return 0;
  Vector3 d = target_ - transform().position();
  d.y = 0;
  return glm::length(d);
}

void NavMeshAgent::ResetPath() {
  hasDestination_ = false;
  requestedValid_ = false;
}

void RegisterNavigationTypes() {
  auto& reg = TypeRegistry::Get();
  reg.Add<NavMeshSource>("NavMeshSource");
  reg.Add<NavMeshObstacle>("NavMeshObstacle")
      .Field("center", &NavMeshObstacle::center)
      .Field("size", &NavMeshObstacle::size);
  reg.Add<NavMeshAgent>("NavMeshAgent")
      .Field("speed", &NavMeshAgent::speed)
      .Field("acceleration", &NavMeshAgent::acceleration)
      .Field("angularSpeed", &NavMeshAgent::angularSpeed)
      .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
      .Field("radius", &NavMeshAgent::radius)
      .Field("height", &NavMeshAgent::height)
      .Field("obstacleAvoidance", &NavMeshAgent::obstacleAvoidance)
      .Field("areaMask", &NavMeshAgent::areaMask)
      .Property<bool>(
          "isStopped", [](const NavMeshAgent& a) { return a.isStopped(); },
          [](NavMeshAgent& a, const bool& v) { a.SetStopped(v); })
      .Property<bool>(
          "updatePosition", [](const NavMeshAgent& a) { return a.updatePosition(); },
          [](NavMeshAgent& a, const bool& v) { a.SetUpdatePosition(v); })
      .Property<bool>(
          "updateRotation", [](const NavMeshAgent& a) { return a.updateRotation(); },
          [](NavMeshAgent& a, const bool& v) { a.SetUpdateRotation(v); });
}

} // namespace eng
