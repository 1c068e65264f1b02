/*
 * Keeps each registered agent in the Detour crowd of the mesh it should walk on and steps those
 * crowds once per update. Update first brings every slot in line with its object (mesh,
 * parameters, position, destination), then advances each crowd in use, then copies the results
 * back to the objects. An agent's index means something only in the crowd that gave it, so agents
 * leave a crowd before it is remade or freed. Carved meshes are made on demand, and their rebuild
 * counter tells agents that the polygons under them may have changed.
 */
#include "engine/navigation/NavCrowd.hpp"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Transform.hpp"
#include "engine/navigation/NavTiles.hpp"

namespace eng {

namespace {
dtCrowdAgentParams Params(const NavMeshAgent& a) {
  // Floors keep the radius and height above zero. Both query ranges scale with the radius: 0.5
  // gives 6 units for neighbours and 15 for path shortcuts.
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

// The nearest point of `m` alone, at any distance.
bool SampleOn(SceneMesh& m, Vector3 p, int areaMask, NavMeshHit& hit, dtPolyRef& ref) {
  NavQueryMesh* one = &m.mesh;
  return SampleNearest({&one, 1}, p, kMaxFloat, areaMask, hit, &ref);
}
} // namespace

void DetourCrowdFree::operator()(dtCrowd* p) const { dtFreeCrowd(p); }

SceneMesh::SceneMesh() = default;
SceneMesh::~SceneMesh() = default;

SceneMesh* SceneMesh::Carved() {
  // A carved mesh has `tiles` and so never makes another from itself.
  if (carved || carvedFailed || tiles) return carved.get();
  auto c = std::make_unique<SceneMesh>();
  c->scene = scene;
  // The top bit keeps the two serials apart: own serial 5 becomes 2^63 + 5.
  c->serial = serial | kCarvedSerial;
  c->settings = settings;
  c->tiles = std::make_unique<NavTiledMesh>();
  BuiltNavMesh built;
  const std::string at = where + " (carved)";
  if (!c->tiles->Build(geometry, obstacles, settings, at, built)) {
    carvedFailed = true;
    return nullptr;
  }
  // The query mesh comes first, because the crowd is initialised on the `nav` that it takes over.
  if (!c->mesh.Init(std::move(built)) || !c->InitCrowd(kCrowdStartCapacity, settings.agentRadius)) {
    Log::Error(at + ": Detour query or crowd failed");
    carvedFailed = true;
    return nullptr;
  }
  // Stored only once complete, so a failure above leaves `carved` null.
  carved = std::move(c);
  return carved.get();
}

bool SceneMesh::RebuildCarvedTiles(std::span<const NavCarveCylinder> touched) {
  if (!tiles || touched.empty()) return true;
  std::vector<NavCarveCylinder> cut;
  // The tiles are cut with the carvings of all owners, not just `touched`; otherwise a rebuilt
  // tile would lose the cuts of the others.
  for (const NavCarving& c : carvings) cut.insert(cut.end(), c.cylinders.begin(), c.cylinders.end());
  const int built = tiles->Rebuild(*mesh.nav, touched, cut);
  // Counted even when the rebuild fails, so Update finds each agent's place again either way.
  ++rebuilds;
  tileBuilds += built < 0 ? 0 : built;
  // SampleNearest passes the size of `scratch` as its polygon limit, so it has to follow the new
  // polygon count.
  mesh.scratch.resize(static_cast<size_t>(tiles->PolyCount(*mesh.nav)) + 16);
  return built >= 0;
}

bool SceneMesh::InitCrowd(int capacity, float radius) {
  // This frees the old crowd and every index into it; Attach takes the members out first and adds
  // them again afterwards.
  crowd.reset(dtAllocCrowd());
  if (!crowd->init(capacity, radius, mesh.nav.get())) return false;
  crowdCapacity = capacity;
  crowdRadius = radius;
  // Params gives every agent filter 0 and avoidance type 0, so the settings here apply to the
  // whole crowd.
  crowd->getEditableFilter(0)->setIncludeFlags(0xffff);
  dtObstacleAvoidanceParams ap = *crowd->getObstacleAvoidanceParams(0);
  ap.adaptiveDivs = 5;
  ap.adaptiveRings = 2;
  ap.adaptiveDepth = 1;
  crowd->setObstacleAvoidanceParams(0, &ap);
  return true;
}

NavAgentSlot* NavCrowd::Register(NavMeshAgent& a) {
  // Slots live on the heap, so the returned pointer stays good while `slots_` grows. The agent
  // joins a crowd at the next Update.
  auto slot = std::make_unique<NavAgentSlot>();
  slot->agent = &a;
  slots_.push_back(std::move(slot));
  return slots_.back().get();
}

void NavCrowd::Unregister(NavAgentSlot* slot) {
  // Must come before the erase, which destroys the slot; the caller's pointer is dead afterwards.
  Detach(*slot);
  std::erase_if(slots_, [slot](auto& s) { return s.get() == slot; });
}

void NavCrowd::DetachFrom(const SceneMesh& m) {
  // The carved mesh is owned by `m` and goes with it, so its agents have to leave too.
  for (auto& slot : slots_)
    if (slot->mesh == &m || (slot->mesh && slot->mesh == m.carved.get())) Detach(*slot);
}

void NavCrowd::DetachAll() {
  for (auto& slot : slots_) Detach(*slot);
}

const dtCrowdAgent* NavCrowd::CrowdAgent(const NavAgentSlot* slot) const {
  if (!slot || !slot->mesh || slot->index < 0) return nullptr;
  return slot->mesh->crowd->getAgent(slot->index);
}

SceneMesh* NavCrowd::MeshFor(NavMeshAgent& a) const {
  const int scene = a.gameObject().scene().handle;
  SceneMesh* own = meshes_.empty() ? nullptr : meshes_.front().get();
  for (auto& m : meshes_)
    if (m->scene == scene) {
      own = m.get();
      break;
    }
  // If the carved mesh cannot be made this is null: the agent then joins no crowd instead of
  // falling back to the uncarved mesh.
  if (own && a.plansAroundCarvings) return own->Carved();
  return own;
}

void NavCrowd::Attach(NavAgentSlot& slot, SceneMesh& m) {
  NavMeshAgent& a = *slot.agent;
  dtCrowdAgentParams params = Params(a);
  // The crowd is remade when the newcomer is too wide or no place is left. With 32 of 32 places
  // used, the capacity doubles to 64; for width alone it stays as it is.
  if (params.radius > m.crowdRadius || [&] {
        int used = 0;
        for (auto& s : slots_) used += s->mesh == &m;
        return used >= m.crowdCapacity;
      }()) {
    // Grow (or widen) the crowd and put its agents back where they stand.
    std::vector<NavAgentSlot*> members;
    for (auto& s : slots_)
      if (s->mesh == &m) members.push_back(s.get());
    // The members must leave while the old crowd still exists, since InitCrowd frees it.
    for (NavAgentSlot* s : members) Detach(*s);
    int cap = m.crowdCapacity;
    while (cap <= static_cast<int>(members.size())) cap *= 2;
    if (!m.InitCrowd(cap, std::max(m.crowdRadius, params.radius))) {
      Log::Error("navigation: the crowd of " + std::to_string(cap) + " agents could not be made");
      return;
    }
    for (NavAgentSlot* s : members) Attach(*s, m);
  }
  Vector3 pos = a.transform().position();
  NavMeshHit hit;
  dtPolyRef ref = 0;
  Vector3 start = SampleOn(m, pos, nav::kAllAreas, hit, ref) ? hit.position : pos;
  float p[3] = {start.x, start.y, start.z};
  int idx = m.crowd->addAgent(p, &params);
  if (idx < 0) {
    Log::Error("navigation: agent '" + a.gameObject().name() + "' could not join its crowd");
    return;
  }
  slot.mesh = &m;
  // Serial and rebuild count are noted at joining, so Update reacts only to changes made after
  // this.
  slot.meshSerial = m.serial;
  slot.rebuildsSeen = m.rebuilds;
  slot.index = idx;
  float key[6] = {
      params.radius, params.height, params.maxAcceleration, params.maxSpeed, static_cast<float>(params.updateFlags), 0};
  std::copy(std::begin(key), std::end(key), slot.paramsKey);
  // The new crowd agent has no target yet, so Update has to request the destination again.
  a.requestedValid_ = false;
}

void NavCrowd::Detach(NavAgentSlot& slot) {
  // Goes through `slot.mesh`, so the mesh and its crowd must still be alive here. A slot in no
  // crowd only has its fields cleared.
  if (slot.mesh && slot.index >= 0) slot.mesh->crowd->removeAgent(slot.index);
  slot.mesh = nullptr;
  slot.meshSerial = 0;
  slot.index = -1;
  if (slot.agent) {
    slot.agent->velocity_ = Vector3(0);
    slot.agent->requestedValid_ = false;
  }
}

void NavCrowd::Relocate(NavAgentSlot& slot, Vector3 pos) {
  SceneMesh& m = *slot.mesh;
  dtCrowdAgent* ag = m.crowd->getEditableAgent(slot.index);
  NavMeshHit hit;
  dtPolyRef ref = 0;
  if (!SampleOn(m, pos, nav::kAllAreas, hit, ref)) return;
  float p[3] = {hit.position.x, hit.position.y, hit.position.z};
  // The old corridor may name polygons that are gone, so it restarts as the single polygon `ref`.
  // The walking state is set by hand because Detour's update passes over agents in any other
  // state.
  ag->corridor.reset(ref, p);
  ag->boundary.reset();
  ag->state = DT_CROWDAGENT_STATE_WALKING;
  dtVcopy(ag->npos, p);
  slot.agent->requestedValid_ = false; // plan again from here
}

void NavCrowd::Update(float dt) {
  std::vector<SceneMesh*> active;
  for (auto& sp : slots_) {
    NavAgentSlot& slot = *sp;
    NavMeshAgent& a = *slot.agent;
    SceneMesh* want = MeshFor(a);
    // The serial catches a mesh that was made again even if the pointer is unchanged.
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
    // Compared with the values last sent, so Detour is only told of real changes.
    if (!std::equal(std::begin(key), std::end(key), slot.paramsKey)) {
      m.crowd->updateAgentParameters(slot.index, &params);
      std::copy(std::begin(key), std::end(key), slot.paramsKey);
    }
    dtCrowdAgent* ag = m.crowd->getEditableAgent(slot.index);
    // Start from where the object really is.
    Vector3 pos = a.transform().position();
    float p[3] = {pos.x, pos.y, pos.z};
    if (ag->state != DT_CROWDAGENT_STATE_WALKING || slot.rebuildsSeen != m.rebuilds) {
      // Tiles built again under it: its polygons are gone, find its place and plan afresh.
      slot.rebuildsSeen = m.rebuilds;
      Relocate(slot, pos);
    } else if (dtVdist2DSqr(p, ag->npos) > 1e-10f) {
      // Drags the corridor's start along the mesh towards the object. The corridor may stop at an
      // edge: with radius 0.5, a gap above 1 unit in xz counts as off the mesh.
      bool moved = ag->corridor.movePosition(p, m.mesh.query.get(), &m.mesh.filter);
      const float* cp = ag->corridor.getPos();
      float gap = std::sqrt(dtVdist2DSqr(cp, p));
      if (!moved || gap > a.radius + 0.5f)
        Relocate(slot, pos); // pushed off the mesh or moved far: find it again
      else
        dtVcopy(ag->npos, cp);
    }
    if (a.stopped_ || !a.hasDestination_) {
      if (ag->targetState != DT_CROWDAGENT_TARGET_NONE) m.crowd->resetMoveTarget(slot.index);
      // Makes a resumed agent request its path again, as its target was just dropped.
      a.requestedValid_ = false;
    } else if (!a.requestedValid_ || math::SqrMagnitude(a.requested_ - a.destination_) > 1e-8f) {
      NavMeshHit hit;
      dtPolyRef ref = 0;
      if (SampleOn(m, a.destination_, a.areaMask, hit, ref)) {
        float t[3] = {hit.position.x, hit.position.y, hit.position.z};
        m.crowd->requestMoveTarget(slot.index, ref, t);
        a.target_ = hit.position;
      }
      // Recorded even when no mesh point was found, so an unreachable destination is not searched
      // for at every update.
      a.requested_ = a.destination_;
      a.requestedValid_ = true;
    }
    // Agents share crowds; listing each mesh once keeps its crowd from being stepped twice.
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
    // `targetPos` is compared only once Detour has accepted the target. The distance is measured
    // in xz, so a height difference does not count.
    if (!hold && a.stoppingDistance > 0 && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
      const float* tp = ag->targetPos;
      if (std::sqrt(dtVdist2DSqr(ag->npos, tp)) <= a.stoppingDistance) hold = true;
    }
    if (hold) {
      // Clearing all three velocities stops old speed from carrying into the next step. The object
      // stays put while held, and the next Update pulls the crowd agent back to it.
      dtVset(ag->vel, 0, 0, 0);
      dtVset(ag->dvel, 0, 0, 0);
      dtVset(ag->nvel, 0, 0, 0);
    }
    a.velocity_ = {ag->vel[0], ag->vel[1], ag->vel[2]};
    Transform& t = a.transform();
    if (a.updatePosition_ && !hold) t.SetPosition({ag->npos[0], ag->npos[1], ag->npos[2]});
    Vector3 flat(a.velocity_.x, 0, a.velocity_.z);
    // Below 0.01 units per second the direction is too weak to turn towards.
    if (a.updateRotation_ && dt > 0 && math::SqrMagnitude(flat) > 1e-4f) {
      Quaternion want = math::LookRotation(flat);
      Quaternion cur = t.rotation();
      // q and -q are the same rotation, hence the absolute value; the cap at 1 keeps rounding from
      // making acos return NaN. A dot of 0.7071 gives 90 degrees.
      float d = glm::dot(cur, want);
      float angle = 2.0f * std::acos(std::min(1.0f, std::fabs(d))) * kRad2Deg;
      if (angle > 1e-3f) {
        // At 120 degrees per second and dt 0.02 the step is 2.4 degrees; a last step that would
        // overshoot lands exactly on `want`.
        float step = a.angularSpeed * dt;
        t.SetRotation(step >= angle ? want : glm::slerp(cur, want, step / angle));
      }
    }
  }
}

} // namespace eng
