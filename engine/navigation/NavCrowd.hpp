#pragma once
// The walking agents: each scene mesh's Detour crowd, which crowd each agent is in (the mesh of
// its own scene, else the first one), and the per-frame step that takes the agents' positions
// from their objects, plans towards their destinations, moves the crowds and writes the result
// back (velocity, position, turning).
#include <DetourCrowd.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/navigation/NavSampling.hpp"

namespace eng {

class NavMeshAgent;

struct DetourCrowdFree {
  void operator()(dtCrowd* p) const;
};

// One scene's navigation mesh: its queries and its crowd. The serial tells a rebuilt mesh of the
// same scene from the one before it.
struct SceneMesh {
  static constexpr int kCrowdStartCapacity = 32;

  int scene = 0;
  uint64_t serial = 0;
  NavQueryMesh mesh;
  std::unique_ptr<dtCrowd, DetourCrowdFree> crowd;
  int crowdCapacity = 0;
  float crowdRadius = 0;

  // (Re)makes the crowd for `capacity` agents up to `radius` wide; false when Detour refuses.
  bool InitCrowd(int capacity, float radius);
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
