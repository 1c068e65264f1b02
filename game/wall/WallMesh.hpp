#pragma once
// The wall object's own component: gives the renderer its own copy of the wall material, hands
// the source mesh to the bender (repeated along the spline), and lays upright capsule colliders
// along each new stretch of the spline, one every ColliderRadius units, on children tagged "Wall".
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/mesh/Material.hpp"
#include "engine/mesh/Mesh.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/spline/Spline.hpp"
#include "game/wall/MeshBenderCustom.hpp"

class WallMesh : public eng::Component {
public:
  // Fields in declaration order; file names as written.
  eng::Ref<MeshBenderCustom> MeshBender; // "MeshBender"
  eng::Ref<eng::Mesh> SourceMesh;        // "SourceMesh": one tile of wall along local x
  eng::Ref<eng::Material> Material;      // "Material": the renderer gets a copy
  std::vector<eng::Ref<eng::Collider>> Colliders;
  float ColliderRadius = 2; // also the spline distance between capsules; > 0
  float ColliderHeight = 10;
  eng::Vector3 ColliderSize{3, 6, 3};   // kept for the template; no collider reads it
  eng::Vector3 ColliderOffset{0, 5, 0}; // capsule centre in its own object's space

  // The most capsules one wall holds: a wall of kMaxColliders × ColliderRadius units, far beyond
  // any stroke drawn on a stage. It bounds what one pointer event can cost; the wall manager
  // refuses points that would need more, and UpdateSpline never lays more.
  static constexpr int kMaxColliders = 4096;
  // The capsules a wall along `length` units of spline needs (one at the start, one every
  // ColliderRadius); infinity when the length or the radius gives no finite count.
  double CollidersFor(float length) const;

  // Points the bender at the whole spline and lays colliders beyond the last one laid.
  void UpdateSpline(const eng::Ref<eng::Spline>& spline);

  // Whether `g` carries a wall. Walks over the scenes that look for the board or other scenery
  // can leave such an object's subtree out: it is the wall and its capsules, thousands on a long
  // stroke. One comparison per wall in existence (a few at most).
  static bool IsWallObject(const eng::GameObject& g);

  ~WallMesh() override;

  bool IsInit() const { return isInit; }
  float LastLength() const { return lastLength; }

protected:
  void OnCreate() override;
  void OnStart() override;

private:
  eng::Ref<eng::CapsuleCollider> CreateCollider(eng::Vector3 position);

  bool isInit = false;
  float lastLength = 0;
};
