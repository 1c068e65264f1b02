/*
 * Keeps one navigation mesh per scene and answers the static NavMesh calls by passing them to the
 * running engine's NavigationSystem. Rebuild gathers a scene's sources and obstacles, then builds
 * and stores its mesh. Carve, Uncarve and SweepCarvings edit the cylinder list of the carved mesh
 * attached to it and have the touched tiles built again. After each frame the carvings of dead
 * owners are taken out before the crowd is updated, so agents plan on the current surface. The
 * crowd shares the mesh list, so it must be detached from a mesh before that mesh is freed.
 */
#include "engine/navigation/Navigation.hpp"

#include <algorithm>
#include <string>

#include "engine/core/Engine.hpp"
#include "engine/core/EngineInternal.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Registry.hpp"
#include "engine/core/SceneData.hpp"
#include "engine/core/Time.hpp"
#include "engine/navigation/NavBuild.hpp"
#include "engine/navigation/NavigationSystem.hpp"

namespace eng {

NavigationSystem* NavigationSystem::Find() {
  Engine* e = Engine::Current();
  return e ? e->FindSystem<NavigationSystem>() : nullptr;
}

NavigationSystem& NavigationSystem::Get() { return Engine::Get().System<NavigationSystem>(); }

void NavigationSystem::AfterFrame() {
  SweepCarvings();
  crowd_.Update(Time::deltaTime());
}

void NavigationSystem::Shutdown() {
  crowd_.DetachAll();
  meshes_.clear();
}

bool NavigationSystem::Rebuild(Scene s) {
  // The old mesh goes before anything can fail, so a scene that lost its sources or whose build
  // fails has no mesh instead of a stale one. Its carvings are not carried over.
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
  // A rebuilt mesh keeps its scene handle but gets a new serial, which tells it from the one
  // before.
  m->serial = nextSerial_++;
  if (!m->mesh.Init(std::move(built))) return fail("Detour query");
  if (!m->InitCrowd(SceneMesh::kCrowdStartCapacity, bs.agentRadius)) return fail("crowd");
  // Kept for the carved mesh, made only when an agent or a carving asks for it.
  m->geometry = std::move(geo);
  m->obstacles = std::move(obstacles);
  m->settings = bs;
  m->where = where;
  meshes_.push_back(std::move(m));
  return true;
}

bool NavigationSystem::Carve(Scene s, const Ref<GameObject>& owner, std::vector<NavCarveCylinder> cylinders) {
  SceneMesh* own = MeshOf(s.handle);
  if (!own || !owner.isAlive()) return false;
  SceneMesh* c = own->Carved();
  if (!c) return false;
  const GameObject* key = owner.Get();
  // Copied before cylinders is moved from. The owner's previous cylinders join it below, because
  // the tiles they leave must be filled in again: a carving that moves from tile 2 to tile 5 needs
  // both built.
  std::vector<NavCarveCylinder> touched = cylinders;
  auto it = std::find_if(c->carvings.begin(), c->carvings.end(), [&](const NavCarving& k) { return k.key == key; });
  if (it != c->carvings.end()) {
    // The comparison is exact and in order, so the same cylinders listed differently count as a
    // change.
    if (it->cylinders == cylinders) return true;
    touched.insert(touched.end(), it->cylinders.begin(), it->cylinders.end());
    it->cylinders = std::move(cylinders);
  } else {
    c->carvings.push_back({owner, key, std::move(cylinders)});
  }
  // Only the touched cylinders are passed, so the carvings list has to be up to date by now.
  return c->RebuildCarvedTiles(touched);
}

bool NavigationSystem::Uncarve(Scene s, const GameObject* key) {
  SceneMesh* own = MeshOf(s.handle);
  // Reads the pointer instead of calling Carved(), so a removal does not make a carved mesh just
  // to find nothing in it.
  SceneMesh* c = own ? own->carved.get() : nullptr;
  if (!c) return false;
  auto it = std::find_if(c->carvings.begin(), c->carvings.end(), [&](const NavCarving& k) { return k.key == key; });
  if (it == c->carvings.end()) return false;
  // Taken out before erase destroys the entry; they say which tiles to fill in again.
  std::vector<NavCarveCylinder> touched = std::move(it->cylinders);
  c->carvings.erase(it);
  return c->RebuildCarvedTiles(touched);
}

void NavigationSystem::SweepCarvings() {
  for (auto& m : meshes_) {
    SceneMesh* c = m->carved.get();
    if (!c) continue;
    std::vector<NavCarveCylinder> touched;
    for (auto it = c->carvings.begin(); it != c->carvings.end();) {
      if (it->owner.isAlive()) {
        ++it;
        continue;
      }
      touched.insert(touched.end(), it->cylinders.begin(), it->cylinders.end());
      it = c->carvings.erase(it);
    }
    // One call covers all the dead owners of this mesh, so a tile that several of them touched is
    // not built once for each.
    c->RebuildCarvedTiles(touched);
  }
}

void NavigationSystem::Drop(int scene) {
  for (auto it = meshes_.begin(); it != meshes_.end(); ++it)
    if ((*it)->scene == scene) {
      crowd_.DetachFrom(**it);
      meshes_.erase(it);
      // Rebuild drops before it adds, so a scene has at most one entry; leaving here also avoids
      // using the iterator that erase made invalid.
      return;
    }
}

bool NavigationSystem::Sample(Vector3 p, float maxDistance, int mask, NavMeshHit& hit) {
  std::vector<NavQueryMesh*> all;
  all.reserve(meshes_.size());
  // Only the scenes' own meshes are searched, so a point inside a carving can still be found.
  for (auto& m : meshes_) all.push_back(&m->mesh);
  return SampleNearest(all, p, maxDistance, mask, hit);
}

// ---- NavMesh

bool NavMesh::SamplePosition(Vector3 source, NavMeshHit& hit, float maxDistance, int areaMask) {
  auto* s = NavigationSystem::Find();
  if (!s) {
    // Clears any earlier result. The distance is then 0, so callers must go by the return value or
    // hit.hit.
    hit = NavMeshHit{};
    return false;
  }
  return s->Sample(source, maxDistance, areaMask, hit);
}

bool NavMesh::exists() {
  auto* s = NavigationSystem::Find();
  return s && s->any();
}

bool NavMesh::SceneHasMesh(Scene scene) {
  auto* s = NavigationSystem::Find();
  return s && s->MeshOf(scene.handle);
}

bool NavMesh::Rebuild(Scene scene) { return NavigationSystem::Get().Rebuild(scene); }

std::vector<Vector3> NavMesh::Triangles(Scene scene) {
  auto* s = NavigationSystem::Find();
  SceneMesh* m = s ? s->MeshOf(scene.handle) : nullptr;
  return m ? m->mesh.Triangles() : std::vector<Vector3>{};
}

// The system keeps ownership: the pointer dangles once the scene is rebuilt or unloaded.
const dtNavMesh* NavMesh::DetourMesh(Scene scene) {
  auto* s = NavigationSystem::Find();
  SceneMesh* m = s ? s->MeshOf(scene.handle) : nullptr;
  return m ? m->mesh.nav.get() : nullptr;
}

bool NavMesh::Carve(Scene scene, const Ref<GameObject>& owner, std::vector<NavCarveCylinder> cylinders) {
  return NavigationSystem::Get().Carve(scene, owner, std::move(cylinders));
}

bool NavMesh::Uncarve(Scene scene, const GameObject& owner) {
  auto* s = NavigationSystem::Find();
  return s && s->Uncarve(scene, &owner);
}

std::vector<Vector3> NavMesh::CarvedTriangles(Scene scene) {
  auto* s = NavigationSystem::Find();
  SceneMesh* m = s ? s->MeshOf(scene.handle) : nullptr;
  return m && m->carved ? m->carved->mesh.Triangles() : std::vector<Vector3>{};
}

int NavMesh::CarvedTileBuilds(Scene scene) {
  auto* s = NavigationSystem::Find();
  SceneMesh* m = s ? s->MeshOf(scene.handle) : nullptr;
  // The count belongs to the carved mesh and is lost with it when the scene is rebuilt.
  return m && m->carved ? m->carved->tileBuilds : 0;
}

// A source makes sure its engine has the system, which builds the mesh when the scene has loaded.
void NavMeshSource::OnEnable() { NavigationSystem::Get(); }

void RegisterNavigationTypes() {
  auto& reg = TypeRegistry::Get();
  reg.Add<NavMeshSource>("NavMeshSource");
  reg.Add<NavMeshObstacle>("NavMeshObstacle")
      .Field("center", &NavMeshObstacle::center)
      .Field("size", &NavMeshObstacle::size);
  // The last three go through accessors because the members behind them are private.
  reg.Add<NavMeshAgent>("NavMeshAgent")
      .Field("speed", &NavMeshAgent::speed)
      .Field("acceleration", &NavMeshAgent::acceleration)
      .Field("angularSpeed", &NavMeshAgent::angularSpeed)
      .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
      .Field("radius", &NavMeshAgent::radius)
      .Field("height", &NavMeshAgent::height)
      .Field("obstacleAvoidance", &NavMeshAgent::obstacleAvoidance)
      .Field("plansAroundCarvings", &NavMeshAgent::plansAroundCarvings)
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
