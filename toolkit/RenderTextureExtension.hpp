#pragma once
// Clearing render textures and copying their pixels into readable textures. Each operation
// makes its render texture the active target for its work and then restores the target that
// was active before, so the caller's drawing state is unchanged.
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/render/RenderTexture.hpp"
#include "engine/render/Texture2D.hpp"

namespace Quorvel {

class RenderTextureExtension {
public:
  // Colour to transparent black, depth to 1.
  static void Clear(const eng::Ref<eng::RenderTexture>& texture);
  static void Clear(const eng::Ref<eng::RenderTexture>& texture, eng::Color clearColor);
  // A new RGBA texture of the render texture's size holding its pixels (applied). The caller owns it.
  static eng::Ref<eng::Texture2D> CreateTexture2D(const eng::Ref<eng::RenderTexture>& RenderTexture);
  // Reads the texture's own size from the render texture into the texture and applies it; the
  // texture is not resized.
  static void CopyToTexture(const eng::Ref<eng::RenderTexture>& RenderTexture, const eng::Ref<eng::Texture2D>& texture);
};

} // namespace Quorvel
