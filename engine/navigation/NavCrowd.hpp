#pragma once
// The walking agents: each scene mesh's Detour crowd, which crowd each agent is in (the mesh of
// its own scene, else the first one), and the per-frame step that takes the agents' positions
// from their objects, plans towards their destinations, moves the crowds and writes the result
// back (velocity, position, turning).
#include <DetourCrowd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.hpp"
#include "engine/navigation/NavSampling.hpp"

namespace eng {

class GameObject;
class NavMeshAgent;
class NavTiledMesh;

// What one owner has cut out of a carved mesh. `key` tells the owner even once it is gone (it is
// compared, never followed).
struct NavCarving {
  Ref<GameObject> owner;
  const GameObject* key = nullptr;
  std::vector<NavCarveCylinder> cylinders;
};

struct DetourCrowdFree {
  void operator()(dtCrowd* p) const;
};

// One scene's navigation mesh: its queries and its crowd. The serial tells a rebuilt mesh of the
// same scene from the one before it.
//
// The scene's own mesh also keeps what it was built from, to make its carved mesh (the same
// area in tiles, with the carvings cut out) when that is first asked for; the carved mesh is a
// SceneMesh of its own, with its own crowd, its tiles and its carvings.
struct SceneMesh {
  static constexpr int kCrowdStartCapacity = 32;
  static constexpr uint64_t kCarvedSerial = 1ULL << 63; // marks a carved mesh's serial

  SceneMesh();
  ~SceneMesh();

  int scene = 0;
  uint64_t serial = 0;
  NavQueryMesh mesh;
  std::unique_ptr<dtCrowd, DetourCrowdFree> crowd;
  int crowdCapacity = 0;
  float crowdRadius = 0;

  // The scene's own mesh: what it was built from, and its carved mesh once made.
  NavGeometry geometry;
  std::vector<NavObstacleArea> obstacles;
  NavMeshBuildSettings settings;
  std::string where;
  std::unique_ptr<SceneMesh> carved;
  bool carvedFailed = false; // said once: not tried again

  // A carved mesh: its tiles, what is cut out of it, and how often tiles were built again (each
  // rebuild counts one; the tiles so counted in `tileBuilds`).
  std::unique_ptr<NavTiledMesh> tiles;
  std::vector<NavCarving> carvings;
  uint64_t rebuilds = 0;
  int tileBuilds = 0;

  // (Re)makes the crowd for `capacity` agents up to `radius` wide; false when Detour refuses.
  bool InitCrowd(int capacity, float radius);
  // The carved mesh of this scene mesh, made on first use; null when it cannot be made (logged).
  SceneMesh* Carved();
  // Builds again the tiles that `touched` reaches with every carving cut out; false on a failure.
  bool RebuildCarvedTiles(std::span<const NavCarveCylinder> touched);
};

// A crowd index is reused by the next agent added: an agent holds its slot, and the slot knows
// which mesh (by serial) its index belongs to, so a stale index is never used.
struct NavAgentSlot {
  NavMeshAgent* agent = nullptr;
  SceneMesh* mesh = nullptr;
  uint64_t meshSerial = 0;
  int index = -1;
  uint64_t rebuildsSeen = 0; // the mesh's rebuilds when the agent last found its place on it
  float paramsKey[6]{};
};

class NavCrowd {
public:
  // `meshes`: the system's scene meshes, which the crowd reads at every update.
  explicit NavCrowd(const std::vector<std::unique_ptr<SceneMesh>>& meshes) : meshes_(meshes) {}

  NavAgentSlot* Register(NavMeshAgent& a);
  void Unregister(NavAgentSlot* slot);
  // Takes the agents out of `m`'s crowd before it goes (they join another at the next update).
  void DetachFrom(const SceneMesh& m);
  void DetachAll();
  void Update(float dt);
  // Detour's agent behind `slot` (null when it is in no crowd).
  const dtCrowdAgent* CrowdAgent(const NavAgentSlot* slot) const;

private:
  SceneMesh* MeshFor(NavMeshAgent& a) const;
  void Attach(NavAgentSlot& slot, SceneMesh& m);
  void Detach(NavAgentSlot& slot);
  void Relocate(NavAgentSlot& slot, Vector3 pos);

  const std::vector<std::unique_ptr<SceneMesh>>& meshes_;
  std::vector<std::unique_ptr<NavAgentSlot>> slots_; // registration order: runs repeat exactly
};

} // namespace eng
