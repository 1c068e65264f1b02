#pragma once
// The components that put a mesh into a scene: MeshFilter holds it, MeshRenderer says how it is
// drawn. Drawing itself belongs to the renderer.
#include "engine/core/Component.hpp"
#include "engine/core/DrawableEvents.hpp"
#include "engine/mesh/Material.hpp"
#include "engine/mesh/Mesh.hpp"

namespace eng {

// Holds the mesh of its scene object. File field: "Mesh" ({"asset": "meshes/wall.obj"} or
// {"asset": "builtin:cube"}).
class MeshFilter final : public Component {
public:
  const Ref<Mesh>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(Ref<Mesh> m) { mesh_ = std::move(m); }
  // Alias of sharedMesh: a filter holds one mesh, shared with whoever else holds it.
  const Ref<Mesh>& mesh() const { return mesh_; }
  void SetMesh(Ref<Mesh> m) { mesh_ = std::move(m); }

private:
  Ref<Mesh> mesh_;
};

// Draws its object's MeshFilter mesh with one material. File field: "Material" (the shared
// material).
class MeshRenderer final : public Component {
public:
  // The material that may be shared with other renderers.
  const Ref<Material>& sharedMaterial() const { return shared_; }
  void SetSharedMaterial(Ref<Material> m);
  // This renderer's own material: on first use a copy of the shared one is made, owned by this
  // object and used from then on (also as sharedMaterial). Empty when there is nothing to copy.
  Ref<Material> material();
  // Makes `m` this renderer's own material; the renderer's object keeps it alive.
  void SetMaterial(Ref<Material> m);
  bool hasOwnMaterial() const { return own_; }

  // What the drawing side uses: the own material if any, else the shared one.
  const Ref<Material>& drawMaterial() const { return shared_; }

protected:
  void OnEnable() override { DrawableEvents::Joined(*this, DrawableKind::Mesh); }
  void OnDisable() override { DrawableEvents::Left(*this, DrawableKind::Mesh); }
  void OnDestroyed() override { DrawableEvents::Left(*this, DrawableKind::Mesh); }
  void OnTransformParentChanged() override { DrawableEvents::Moved(*this, DrawableKind::Mesh); }

private:
  Ref<Material> shared_;
  bool own_ = false;
};

// Registers MeshFilter, MeshRenderer and the mesh and material loaders (".obj", ".mat.json",
// "builtin:cube|quad|plane|sphere|capsule|cylinder").
void RegisterMeshTypes();

} // namespace eng
