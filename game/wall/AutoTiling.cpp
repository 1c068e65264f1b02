/*
 * Sizes a texture's repeat to its object by writing the main-texture scale of a material copy made
 * at run time. Initialize swaps the copy in on the renderer, and is tried again each frame until a
 * renderer with a shared material exists. After that, frames in which the transform changed
 * recompute the scale. If another material has replaced the copy, TileTexture drops the copy, and
 * a later frame can start over from the new material.
 */
#include "game/wall/AutoTiling.hpp"

#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/core/Registry.hpp"
#include "engine/core/Transform.hpp"
#include "engine/render/Texture2D.hpp"

using eng::HideFlags;

eng::Ref<eng::MeshRenderer> AutoTiling::renderer() {
  if (!_renderer.isAlive()) _renderer = GetComponent<eng::MeshRenderer>();
  return _renderer;
}

eng::Ref<eng::MeshFilter> AutoTiling::meshHolder() {
  if (!_meshHolder.isAlive()) _meshHolder = GetComponent<eng::MeshFilter>();
  return _meshHolder;
}

void AutoTiling::OnStart() { Initialize(); }

void AutoTiling::OnFrame() {
  if (_isInitialized) {
    if (transform().hasChanged()) {
      TileTexture();
      transform().SetHasChanged(false);
    }
    return;
  }
  eng::Ref<eng::MeshRenderer> r = renderer();
  if (r.isAlive() && (r->hideFlags() == HideFlags::None || eng::HasAll(r->hideFlags(), HideFlags::DontSaveInEditor)))
    Initialize();
}

void AutoTiling::OnDestroyed() {
  if (_isInitialized && !_isTemplateMode) DeleteCreatedMaterial();
}

// The swap makes TileTexture see a foreign material and discard the old copy.
void AutoTiling::UpdateMaterial(const eng::Ref<eng::Material>& material) {
  if (eng::Ref<eng::MeshRenderer> r = renderer(); r.isAlive()) r->SetSharedMaterial(material);
  TileTexture();
}

void AutoTiling::Initialize() {
  if (_isInitialized || _isTemplateMode || _material.isAlive()) return;
  eng::Ref<eng::MeshRenderer> r = renderer();
  if (!r.isAlive() || !r->sharedMaterial().isAlive()) return;
  _originalMaterial = r->sharedMaterial();
  // Tiling is written to a copy because other renderers may use the original.
  _material = eng::Material::CreateCopy(*_originalMaterial);
  _material->SetName(_originalMaterial->name() + "_clone");
  // DeleteCreatedMaterial destroys only a material with the DontSave flags, so it relies on this
  // line.
  _material->SetHideFlags(HideFlags::HideAndDontSave);
  r->SetSharedMaterial(_material);
  _isInitialized = true;
}

void AutoTiling::TileTexture() {
  if (!_isInitialized || !_material.isAlive()) return;
  eng::Ref<eng::MeshFilter> holder = meshHolder();
  if (!holder.isAlive() || !holder->sharedMesh().isAlive()) return;
  if (eng::Ref<eng::MeshRenderer> r = renderer(); r.isAlive() && !(r->sharedMaterial() == _material)) {
    DeleteCreatedMaterial();
    _isInitialized = false;
    return;
  }
  // Without a main texture there is no texel size to keep square: leave the tiling alone.
  const eng::Texture2D* tex = _material->mainTexture().TryGet();
  if (!tex) return;
  const float W = static_cast<float>(tex->width()), H = static_cast<float>(tex->height());
  const eng::Vector3 b = holder->sharedMesh()->bounds().size();
  // Local scale only: a scaled parent does not enter the sizes.
  const eng::Vector3 s = transform().localScale();
  const float X = s.x * b.x, Y = s.y * b.y, Z = s.z * b.z;
  const float r = repeatCount;
  float u = 1, v = 1;
  switch (repeatAxis) {
  case RepeatAxis::X:
    // Z shows the texture's height once, which fixes the world size of a texel. With a 256 x 128
    // texture, Z = 2 and X = 8, one repeat is 2 / 128 * 256 = 4 units wide, so u = 2.
    u = X / ((Z / H) * W);
    break;
  case RepeatAxis::Y:
    v = Y / ((X / W) * H);
    break;
  case RepeatAxis::Z:
    v = Z / ((X / W) * H);
    break;
  case RepeatAxis::XZ_RepeatedX:
    if (r <= 0) return;
    u = r;
    // Here r repeats span X: with a 128 x 128 texture, r = 2, X = 4 and Z = 6, a repeat is 2 units
    // long and v = 3.
    v = Z / ((X / (r * W)) * H);
    break;
  case RepeatAxis::XZ_RepeatedZ:
    if (r <= 0) return;
    u = X / ((Z / (r * H)) * W);
    v = r;
    break;
  }
  // A flat object (zero extent) gives no finite ratio: keep the last good tiling rather than
  // hand the GPU infinities or NaNs.
  if (!std::isfinite(u) || !std::isfinite(v)) return;
  _material->SetMainTextureScale({u, v});
}

void AutoTiling::DeleteCreatedMaterial() {
  if (!_material.isAlive()) return;
  if (eng::HasAll(_material->hideFlags(), HideFlags::DontSave)) {
    eng::Object::DestroyImmediate(_material);
  } else {
    eng::Log::InfoFormat("flag of {0} isn't DontSave", _material->name());
  }
}

void RegisterAutoTilingType() {
  eng::EnumNames::Register<AutoTiling::RepeatAxis>(
      {{"X", 0}, {"Y", 1}, {"Z", 2}, {"XZ_RepeatedX", 3}, {"XZ_RepeatedZ", 4}});
  eng::TypeRegistry::Get()
      .Add<AutoTiling>("AutoTiling")
      .Field("repeatAxis", &AutoTiling::repeatAxis)
      .Field("repeatCount", &AutoTiling::repeatCount);
}
