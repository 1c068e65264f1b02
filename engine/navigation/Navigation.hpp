#pragma once
// Navigation meshes (Recast), queries on them (Detour) and walking agents (DetourCrowd).
//
// Each scene gets its own navigation mesh when it has loaded, built from the box, plane and mesh
// colliders of the objects that carry a NavMeshSource (and their descendants), with the boxes of
// NavMeshObstacle components cut out (widened by the agent radius, like every edge). Build
// settings come from the "navigation" section of project.json.
//
// Carving: a scene can also have a carved mesh, the same walkable area in tiles, out of which
// upright cylinders are cut at run time (NavMesh::Carve: only the tiles they touch are built
// again). Only agents with `plansAroundCarvings` walk it, so they plan around what was carved;
// the scene's own mesh and the other agents never see a carving. The carved mesh is made when
// the first such agent or carving needs it.
//
// Agents are updated once per frame after the components' OnFrame (so a destination set in any
// OnFrame is planned the same frame, and the velocity read in the next OnFrame is the plan for
// where the body is now). An agent takes its object's position at every update and keeps no
// position of its own: a rigid body that carries the object can be stopped by walls and bodies
// without the agent drifting away from it.
#include <cstdint>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Scene.hpp"

class dtNavMesh;

namespace eng {

class GameObject;

class NavCrowd;
struct NavAgentSlot;

namespace nav {
inline constexpr int kAllAreas = -1;
inline constexpr int kWalkableArea = 0; // area 0, mask bit 1
} // namespace nav

// Marks an object whose colliders (box, plane, mesh; its own and its descendants') are walkable
// geometry for its scene's navigation mesh.
class NavMeshSource : public Component {
protected:
  void OnEnable() override; // the scene's mesh is built when the scene has loaded
};

// A box (local `center`, `size`) cut out of its scene's navigation mesh when the mesh is built.
class NavMeshObstacle : public Component {
public:
  Vector3 center{0};
  Vector3 size{1};
};

// An upright cylinder cut out of a carved mesh: the centre of its base, world units.
struct NavCarveCylinder {
  Vector3 base{0};
  float radius = 0;
  float height = 0;
  friend bool operator==(const NavCarveCylinder&, const NavCarveCylinder&) = default;
};

struct NavMeshHit {
  Vector3 position{0};
  float distance = 0;
  int mask = 0; // the area mask of the polygon found
  bool hit = false;
};

struct NavMeshBuildSettings {
  float cellSize = 0.2f;
  float cellHeight = 0.1f;
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentMaxClimb = 0.4f;
  float agentMaxSlope = 45.0f;               // degrees
  static NavMeshBuildSettings FromProject(); // project.json "navigation", defaults otherwise
};

class NavMesh {
public:
  // The nearest point of any loaded navigation mesh within maxDistance of `source`, among the
  // areas of `areaMask`. Any distance works, up to the largest finite float (nearest anywhere).
  static bool SamplePosition(Vector3 source, NavMeshHit& hit, float maxDistance, int areaMask);
  // Whether any loaded scene has a navigation mesh; whether `scene` has one.
  static bool exists();
  static bool SceneHasMesh(Scene scene);
  // Rebuilds `scene`'s mesh from its current sources and obstacles (tools, tests). Returns
  // whether the scene has walkable geometry.
  static bool Rebuild(Scene scene);
  // The mesh's triangles in world space (for drawing and tests).
  static std::vector<Vector3> Triangles(Scene scene);
  // Detour's mesh of `scene` (null without one), for tools and baselines that drive Detour
  // themselves.
  static const dtNavMesh* DetourMesh(Scene scene);

  // Cuts `cylinders` out of `scene`'s carved mesh for as long as `owner` lives (or until
  // Uncarve), building again only the tiles they touch; a later carving of the same owner
  // replaces its earlier one (the same cylinders again cost nothing). False, and nothing carved,
  // when the owner is gone, the scene has no mesh or a tile cannot be built (logged).
  static bool Carve(Scene scene, const Ref<GameObject>& owner, std::vector<NavCarveCylinder> cylinders);
  // Takes `owner`'s carving out again (also done by itself once the owner is destroyed).
  static bool Uncarve(Scene scene, const GameObject& owner);
  // The carved mesh's triangles (empty while the scene has none); how many tiles the carvings
  // have built again so far (tests, tools).
  static std::vector<Vector3> CarvedTriangles(Scene scene);
  static int CarvedTileBuilds(Scene scene);
};

class NavMeshAgent : public Component {
public:
  ~NavMeshAgent() override;

  // Scene settings.
  float speed = 3.5f;        // units per second
  float acceleration = 8.0f; // units per second²
  float angularSpeed = 120;  // degrees per second
  float stoppingDistance = 0;
  float radius = 0.5f;
  float height = 2.0f;
  bool obstacleAvoidance = false; // steer around other agents (DetourCrowd's sampling)
  bool plansAroundCarvings = false; // walks its scene's carved mesh (see Carving above)
  int areaMask = nav::kAllAreas;

  Vector3 destination() const { return destination_; }
  bool SetDestination(Vector3 target); // false when no mesh point lies near it
  bool isStopped() const { return stopped_; }
  void SetStopped(bool on) { stopped_ = on; }
  bool updatePosition() const { return updatePosition_; }
  void SetUpdatePosition(bool on) { updatePosition_ = on; }
  bool updateRotation() const { return updateRotation_; }
  void SetUpdateRotation(bool on) { updateRotation_ = on; }
  // Units per second, as planned at the last update (zero when stopped or without a mesh).
  Vector3 velocity() const { return velocity_; }
  bool hasPath() const;
  bool isOnNavMesh() const;
  float remainingDistance() const; // straight-line distance to the end of the path
  // Where the path ends (the mesh point nearest the destination).
  Vector3 steeringTarget() const { return target_; }
  void ResetPath();

protected:
  void OnEnable() override;
  void OnDisable() override;

private:
  friend class NavCrowd; // the per-frame update reads and writes the plan
  Vector3 destination_{0};
  Vector3 target_{0};
  Vector3 velocity_{0};
  Vector3 requested_{0};
  bool hasDestination_ = false;
  bool requestedValid_ = false;
  bool stopped_ = false;
  bool updatePosition_ = true;
  bool updateRotation_ = true;
  NavAgentSlot* slot_ = nullptr;
};

void RegisterNavigationTypes();

} // namespace eng
