/*
 * Switches a renderer between shared and own materials, and registers the mesh components and the
 * loaders for meshes and materials. One reference holds whichever material is in use and a flag
 * tells if it is the renderer's own, so the first request for an own material replaces the shared
 * one with a copy. The file loaders read a whole file as text, parse it and name the result.
 */
#include "engine/mesh/MeshComponents.hpp"

#include <fstream>
#include <sstream>

#include "engine/core/Assets.hpp"
#include "engine/core/Errors.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Registry.hpp"
#include "engine/mesh/MeshLoaders.hpp"
#include "engine/render/Texture2D.hpp"

namespace eng {

void MeshRenderer::SetSharedMaterial(Ref<Material> m) {
  shared_ = std::move(m);
  // With the flag cleared, the next material() call makes a fresh copy.
  own_ = false;
}

Ref<Material> MeshRenderer::material() {
  if (own_ && shared_.isAlive()) return shared_;
  Material* src = shared_.TryGet();
  if (!src) return {};
  SetMaterial(Material::CreateCopy(*src));
  return shared_;
}

void MeshRenderer::SetMaterial(Ref<Material> m) {
  // Adopted before the move below, after which `m` can no longer be relied on.
  if (m.isAlive()) gameObject().AdoptAsset(m);
  shared_ = std::move(m);
  own_ = true;
}

namespace {

std::string ReadFile(const std::string& relative, const std::string& full) {
  std::ifstream in(full, std::ios::binary);
  if (!in) throw DataError(relative + ": cannot open '" + full + "'");
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

} // namespace

void RegisterMeshTypes() {
  auto& reg = TypeRegistry::Get();
  reg.Add<MeshFilter>("MeshFilter")
      .Property<Ref<Mesh>>(
          "Mesh", [](const MeshFilter& f) { return f.sharedMesh(); },
          [](MeshFilter& f, const Ref<Mesh>& m) { f.SetSharedMesh(m); });
  reg.Add<MeshRenderer>("MeshRenderer")
      .Property<Ref<Material>>(
          "Material", [](const MeshRenderer& r) { return r.sharedMaterial(); },
          [](MeshRenderer& r, const Ref<Material>& m) { r.SetSharedMaterial(m); });

  Assets::RegisterLoader(".obj", [](const std::string& rel, const std::string& full) -> std::unique_ptr<Object> {
    auto m = ParseObjMesh(ReadFile(rel, full), rel);
    // Without a '/', npos + 1 wraps to 0 and the whole path is kept: "meshes/wall.obj" and
    // "wall.obj" both end up as "wall".
    std::string name = rel.substr(rel.find_last_of('/') + 1);
    m->SetName(name.substr(0, name.size() - 4));
    return m;
  });
  Assets::RegisterLoader("builtin:", [](const std::string& rel, const std::string&) -> std::unique_ptr<Object> {
    // Skips the 8 characters of "builtin:", leaving a shape name such as "cube".
    return MakeBuiltinMesh(std::string_view(rel).substr(8));
  });
  Assets::RegisterLoader(".mat.json", [](const std::string& rel, const std::string& full) -> std::unique_ptr<Object> {
    auto m = ParseMaterialJson(ReadFile(rel, full), rel);
    // A name given in the JSON wins; otherwise the file name serves, less the 9 characters of
    // ".mat.json".
    if (m->name().empty()) {
      std::string name = rel.substr(rel.find_last_of('/') + 1);
      m->SetName(name.substr(0, name.size() - 9));
    }
    return m;
  });
}

} // namespace eng
