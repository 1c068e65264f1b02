#include "toolkit/image/Texture2DExtension.hpp"

#include "toolkit/image/ColorUtil.hpp"

namespace Quorvel::Texture2DExtension {

// The 8-bit channels convert to alpha / 255 exactly at both ends, so alpha > 0 and alpha < 1
// are the byte tests below; no float copy of the pixels is made.
BoolArray GetAlphaBinary(const eng::Texture2D& texture) {
  std::span<const eng::Color32> px = texture.PixelView();
  BoolArray out(px.size());
  for (size_t i = 0; i < px.size(); ++i) out[i] = px[i].a > 0;
  return out;
}

BoolArray GetInverseAlphasBinary(const eng::Texture2D& texture) {
  std::span<const eng::Color32> px = texture.PixelView();
  BoolArray out(px.size());
  for (size_t i = 0; i < px.size(); ++i) out[i] = px[i].a < 255;
  return out;
}

std::vector<eng::Vector2Int> GetOutLine(const eng::Texture2D& texture) {
  return ColorUtil::GetOutLine(GetAlphaBinary(texture), {texture.width(), texture.height()});
}

} // namespace Quorvel::Texture2DExtension
