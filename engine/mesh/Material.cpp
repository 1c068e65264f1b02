/*
 * Copies materials and changes their settings, counting each change so that a holder of derived
 * data can compare versions. Setters do not compare old and new values, so setting the same value
 * again still counts as a change.
 */
#include "engine/mesh/Material.hpp"

#include <memory>

#include "engine/core/Assets.hpp"

namespace eng {

// The version is not copied: a new material starts again at 1, whatever the source had reached.
Material::Material(const Material& other)
    : Object(), shader_(other.shader_), color_(other.color_), mainTexture_(other.mainTexture_),
      mainTextureScale_(other.mainTextureScale_), mainTextureOffset_(other.mainTextureOffset_) {
  SetName(other.name());
  SetHideFlags(other.hideFlags());
}

Ref<Material> Material::CreateCopy(const Material& source) { return Assets::Adopt(std::make_unique<Material>(source)); }

void Material::SetShader(std::string s) {
  shader_ = std::move(s);
  ++version_;
}
void Material::SetColor(Color c) {
  color_ = c;
  ++version_;
}
void Material::SetMainTexture(Ref<Texture2D> t) {
  mainTexture_ = std::move(t);
  ++version_;
}
void Material::SetMainTextureScale(Vector2 s) {
  mainTextureScale_ = s;
  ++version_;
}
void Material::SetMainTextureOffset(Vector2 o) {
  mainTextureOffset_ = o;
  ++version_;
}

} // namespace eng
