/*
 * Creates a render texture without depth at the screen size known when called; later size changes
 * do not resize it.
 */
#include "toolkit/RenderTextureUtil.hpp"

#include "engine/core/Assets.hpp"
#include "toolkit/ScreenUtil.hpp"

namespace Quorvel {

eng::Ref<eng::RenderTexture> RenderTextureUtil::CreateScreenSize(eng::RenderTextureFormat format) {
  const eng::Vector2Int size = ScreenUtil::Size();
  return eng::Assets::Create<eng::RenderTexture>(size.x, size.y, 0, format);
}

} // namespace Quorvel
