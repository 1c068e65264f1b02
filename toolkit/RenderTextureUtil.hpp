#pragma once
// Render textures sized to the screen.
#include "engine/core/Object.hpp"
#include "engine/render/RenderTexture.hpp"

namespace Quorvel {

class RenderTextureUtil {
public:
  // A new render texture of ScreenUtil::Size() (the cached screen size), no depth buffer, in the
  // given format. The caller owns it.
  static eng::Ref<eng::RenderTexture> CreateScreenSize(eng::RenderTextureFormat format);
};

} // namespace Quorvel
