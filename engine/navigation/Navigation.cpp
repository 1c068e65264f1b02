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
#include "engine/physics/Physics.hpp"

namespace eng {

namespace {
constexpr unsigned short kWalkFlag = 1; // poly flag of area 0
constexpr int kCrowdStartCapacity = 32;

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

NavMeshBuildSettings NavMeshBuildSettings::FromProject() {
  NavMeshBuildSettings s;
  Engine* e = Engine::Current();
  if (!e) return s;
  const Json& extra = e->settings().extra;
  if (!extra.is_object() || !extra.contains("navigation")) return s;
  const Json& n = extra["navigation"];
  auto read = [&](const char* key, float& v) {
    if (!n.contains(key)) return;
    if (!n[key].is_number() || !(n[key].get<float>() > 0)) {
      Log::Error(std::string("project.json: navigation.") + key + " must be a positive number; keeping " +
                 std::to_string(v));
      return;
    }
    v = n[key].get<float>();
  };
  read("cellSize", s.cellSize);
  read("cellHeight", s.cellHeight);
  read("agentRadius", s.agentRadius);
  read("agentHeight", s.agentHeight);
  read("agentMaxClimb", s.agentMaxClimb);
  read("agentMaxSlope", s.agentMaxSlope);
  return s;
}

namespace {
struct Geometry {
  std::vector<float> verts;
  std::vector<int> tris;
  void Add(Vector3 a, Vector3 b, Vector3 c) {
    // Recast walks triangles whose (b - a) × (c - a) points up; either winding counts as walkable.
    if (glm::cross(b - a, c - a).y < 0) std::swap(b, c);
    int base = static_cast<int>(verts.size() / 3);
    for (Vector3 v : {a, b, c}) verts.insert(verts.end(), {v.x, v.y, v.z});
    tris.insert(tris.end(), {base, base + 1, base + 2});
  }
};

void AddBox(Geometry& g, const Transform& t, Vector3 center, Vector3 size) {
  Vector3 h = size * 0.5f;
  auto corner = [&](int i) {
    return t.TransformPoint(center + Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
  };
  Vector3 c[8];
  for (int i = 0; i < 8; ++i) c[i] = corner(i);
  // Only faces that can be stood on matter; Recast's slope test judges the tilted ones.
  const int faces[6][4] = {{2, 3, 7, 6}, {0, 1, 5, 4}, {0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  Vector3 mid = t.TransformPoint(center);
  for (auto& f : faces) {
    Vector3 fc = (c[f[0]] + c[f[1]] + c[f[2]] + c[f[3]]) * 0.25f;
    if ((fc - mid).y <= 1e-6f) continue; // side and bottom faces are not walkable; Add fixes the winding
    g.Add(c[f[0]], c[f[1]], c[f[2]]);
    g.Add(c[f[0]], c[f[2]], c[f[3]]);
  }
}

void CollectSource(Geometry& g, GameObject& root) {
  for (auto& col : root.GetComponentsInChildren<Collider>()) {
    if (!col->enabled() || col->isTrigger) continue;
    const Transform& t = col->transform();
    if (auto* b = dynamic_cast<BoxCollider*>(col.Get())) {
      AddBox(g, t, b->center, b->size);
    } else if (auto* p = dynamic_cast<PlaneCollider*>(col.Get())) {
      Vector3 a = t.TransformPoint({-p->size.x / 2, 0, -p->size.y / 2});
      Vector3 b2 = t.TransformPoint({p->size.x / 2, 0, -p->size.y / 2});
      Vector3 c = t.TransformPoint({p->size.x / 2, 0, p->size.y / 2});
      Vector3 d = t.TransformPoint({-p->size.x / 2, 0, p->size.y / 2});
      g.Add(a, b2, c);
      g.Add(a, c, d);
    } else if (auto* m = dynamic_cast<MeshCollider*>(col.Get())) {
      size_t nv = m->vertices.size();
      for (size_t i = 0; i + 2 < m->triangles.size(); i += 3) {
        int i0 = m->triangles[i], i1 = m->triangles[i + 1], i2 = m->triangles[i + 2];
        if (i0 < 0 || i1 < 0 || i2 < 0 || static_cast<size_t>(std::max({i0, i1, i2})) >= nv) continue;
        g.Add(t.TransformPoint(m->vertices[static_cast<size_t>(i0)]),
              t.TransformPoint(m->vertices[static_cast<size_t>(i1)]),
              t.TransformPoint(m->vertices[static_cast<size_t>(i2)]));
      }
    }
  }
}

// The xz outline of a world box, for carving: the convex hull of its corners.
std::vector<float> ObstacleOutline(const NavMeshObstacle& o, float& ymin, float& ymax) {
  const Transform& t = o.transform();
  Vector3 h = o.size * 0.5f;
  std::vector<Vector2> pts;
  ymin = kMaxFloat;
  ymax = -kMaxFloat;
  for (int i = 0; i < 8; ++i) {
    Vector3 w = t.TransformPoint(o.center + Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
    pts.push_back({w.x, w.z});
    ymin = std::min(ymin, w.y);
    ymax = std::max(ymax, w.y);
  }
  std::sort(pts.begin(), pts.end(), [](Vector2 a, Vector2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  auto cross = [](Vector2 o2, Vector2 a, Vector2 b) {
    return (a.x - o2.x) * (b.y - o2.y) - (a.y - o2.y) * (b.x - o2.x);
  };
  std::vector<Vector2> hull(2 * pts.size());
  size_t k = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  for (size_t i = pts.size() - 1, lo = k + 1; i > 0; --i) {
    while (k >= lo && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
    hull[k++] = pts[i - 1];
  }
  hull.resize(k > 1 ? k - 1 : k);
  std::vector<float> out;
  for (Vector2 p : hull) out.insert(out.end(), {p.x, 0.0f, p.y});
  return out;
}
} // namespace

bool NavigationSystem::Rebuild(Scene s) {
  Drop(s.handle);
  SceneData* sd = EngineInternal::SceneByHandle(Engine::Get(), s.handle);
  if (!sd) return false;
  Geometry geo;
  std::vector<NavMeshObstacle*> obstacles;
  for (GameObject* root : sd->roots)
    root->Walk([&](GameObject& g) {
      if (!g.activeInHierarchy()) return;
      if (auto src = g.GetComponent<NavMeshSource>(); src && src->enabled()) CollectSource(geo, g);
      for (auto& o : g.GetComponents<NavMeshObstacle>())
        if (o->enabled()) obstacles.push_back(o.Get());
    });
  if (geo.tris.empty()) return false;

  const std::string where = "navigation mesh of scene '" + sd->name + "'";
  NavMeshBuildSettings bs = NavMeshBuildSettings::FromProject();
  rcContext ctx(false);
  rcConfig cfg{};
  cfg.cs = bs.cellSize;
  cfg.ch = bs.cellHeight;
  cfg.walkableSlopeAngle = bs.agentMaxSlope;
  cfg.walkableHeight = static_cast<int>(std::ceil(bs.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(bs.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(bs.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;
  int nverts = static_cast<int>(geo.verts.size() / 3), ntris = static_cast<int>(geo.tris.size() / 3);
  rcCalcBounds(geo.verts.data(), nverts, cfg.bmin, cfg.bmax);
  cfg.bmax[1] += bs.agentHeight; // room to stand on the highest surface
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  if (static_cast<int64_t>(cfg.width) * cfg.height > 4096LL * 4096LL) {
    Log::Error(where + ": the walkable area is too large for cell size " + std::to_string(cfg.cs));
    return false;
  }

  struct HF {
    rcHeightfield* p = rcAllocHeightfield();
    ~HF() { rcFreeHeightField(p); }
  } hf;
  struct CHF {
    rcCompactHeightfield* p = rcAllocCompactHeightfield();
    ~CHF() { rcFreeCompactHeightfield(p); }
  } chf;
  struct CS {
    rcContourSet* p = rcAllocContourSet();
    ~CS() { rcFreeContourSet(p); }
  } cset;
  struct PM {
    rcPolyMesh* p = rcAllocPolyMesh();
    ~PM() { rcFreePolyMesh(p); }
  } pmesh;
  struct DM {
    rcPolyMeshDetail* p = rcAllocPolyMeshDetail();
    ~DM() { rcFreePolyMeshDetail(p); }
  } dmesh;
  auto fail = [&](const char* stage) {
    Log::Error(where + ": " + stage + " failed");
    return false;
  };
  if (!rcCreateHeightfield(&ctx, *hf.p, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("heightfield");
  std::vector<unsigned char> areas(static_cast<size_t>(ntris), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, geo.verts.data(), nverts, geo.tris.data(), ntris, areas.data());
  if (!rcRasterizeTriangles(&ctx, geo.verts.data(), nverts, geo.tris.data(), areas.data(), ntris, *hf.p,
                            cfg.walkableClimb))
    return fail("rasterising");
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf.p);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf.p);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf.p);
  if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf.p, *chf.p))
    return fail("compact heightfield");
  // Obstacles are cut before erosion, so the agent radius keeps walkers off them too.
  for (NavMeshObstacle* o : obstacles) {
    float y0, y1;
    std::vector<float> outline = ObstacleOutline(*o, y0, y1);
    if (outline.size() >= 9)
      rcMarkConvexPolyArea(&ctx, outline.data(), static_cast<int>(outline.size() / 3), y0 - bs.agentMaxClimb, y1,
                           RC_NULL_AREA, *chf.p);
  }
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf.p)) return fail("erosion");
  if (!rcBuildDistanceField(&ctx, *chf.p)) return fail("distance field");
  if (!rcBuildRegions(&ctx, *chf.p, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");
  if (!rcBuildContours(&ctx, *chf.p, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset.p)) return fail("contours");
  if (!rcBuildPolyMesh(&ctx, *cset.p, cfg.maxVertsPerPoly, *pmesh.p)) return fail("polygon mesh");
  if (!rcBuildPolyMeshDetail(&ctx, *pmesh.p, *chf.p, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh.p))
    return fail("detail mesh");
  if (pmesh.p->npolys == 0) {
    Log::Error(where + ": no walkable surface is left (sources too small, steep or covered by obstacles)");
    return false;
  }
  if (pmesh.p->nverts >= 0xffff) return fail("vertex count (over 65535)");
  for (int i = 0; i < pmesh.p->npolys; ++i) {
    pmesh.p->flags[i] = pmesh.p->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
    if (pmesh.p->areas[i] == RC_WALKABLE_AREA) pmesh.p->areas[i] = nav::kWalkableArea;
  }
  dtNavMeshCreateParams params{};
  params.verts = pmesh.p->verts;
  params.vertCount = pmesh.p->nverts;
  params.polys = pmesh.p->polys;
  params.polyAreas = pmesh.p->areas;
  params.polyFlags = pmesh.p->flags;
  params.polyCount = pmesh.p->npolys;
  params.nvp = pmesh.p->nvp;
  params.detailMeshes = dmesh.p->meshes;
  params.detailVerts = dmesh.p->verts;
  params.detailVertsCount = dmesh.p->nverts;
  params.detailTris = dmesh.p->tris;
  params.detailTriCount = dmesh.p->ntris;
  params.walkableHeight = bs.agentHeight;
  params.walkableRadius = bs.agentRadius;
  params.walkableClimb = bs.agentMaxClimb;
  rcVcopy(params.bmin, pmesh.p->bmin);
  rcVcopy(params.bmax, pmesh.p->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) return fail("Detour data");
  auto m = std::make_unique<SceneMesh>();
  m->scene = s.handle;
  m->serial = nextSerial_++;
  m->nav.reset(dtAllocNavMesh());
  if (dtStatusFailed(m->nav->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    return fail("Detour mesh");
  }
  m->query.reset(dtAllocNavMeshQuery());
  if (dtStatusFailed(m->query->init(m->nav.get(), 2048))) return fail("Detour query");
  rcVcopy(m->bmin, pmesh.p->bmin);
  rcVcopy(m->bmax, pmesh.p->bmax);
  m->filter.setIncludeFlags(0xffff);
  m->scratch.resize(static_cast<size_t>(pmesh.p->npolys) + 16);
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
