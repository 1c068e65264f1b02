#pragma once
// Surface settings of a drawn mesh: a colour, a main texture and how it is tiled.
// Every change grows `version()`, so a GPU copy can tell when to refresh.
#include <cstdint>
#include <string>

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"

namespace eng {

class Texture2D;

class Material final : public Object {
public:
  Material() = default;
  explicit Material(std::string name) { SetName(std::move(name)); }
  // A copy of every setting, the name included; the texture is shared, not copied.
  Material(const Material& other);
  // A new run-time material copying `source` (the engine keeps it until it is destroyed; give it
  // to a scene object with AdoptAsset to let it die with that object).
  static Ref<Material> CreateCopy(const Material& source);

  // "Standard" (lit) or "Unlit"; the drawing side decides what else it knows.
  const std::string& shader() const { return shader_; }
  void SetShader(std::string s);

  Color color() const { return color_; }
  void SetColor(Color c);

  const Ref<Texture2D>& mainTexture() const { return mainTexture_; }
  void SetMainTexture(Ref<Texture2D> t);
  // Texture repeats across the surface (1, 1: once) and its shift, in texture units.
  Vector2 mainTextureScale() const { return mainTextureScale_; }
  void SetMainTextureScale(Vector2 s);
  Vector2 mainTextureOffset() const { return mainTextureOffset_; }
  void SetMainTextureOffset(Vector2 o);

  uint64_t version() const { return version_; }

private:
  std::string shader_ = "Standard";
  Color color_ = Color::White();
  Ref<Texture2D> mainTexture_;
  Vector2 mainTextureScale_{1, 1};
  Vector2 mainTextureOffset_{0, 0};
  uint64_t version_ = 1;
};

} // namespace eng
