/*
 * Draws a label as one textured quad, rasterizing the string only when needed. Setters and
 * rectangle changes mark the texture stale; EnsureTexture rebuilds it on the next request for the
 * size, the texture or the mesh. The raster holds white glyphs and the vertices carry the label's
 * colour.
 */
#include "engine/ui/Text.hpp"

#include <algorithm>
#include <vector>

#include "engine/core/Assets.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/render/Texture2D.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/TextRaster.hpp"

namespace eng {

void Text::SetText(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  textDirty_ = true;
  SetAllDirty();
}

void Text::SetFontSize(int px) {
  px = std::clamp(px, 1, 512);
  if (px == fontSize_) return;
  fontSize_ = px;
  textDirty_ = true;
  SetAllDirty();
}

void Text::OnRectDimensionsChanged() {
  textDirty_ = true; // the wrap width may have changed
  SetAllDirty();
}

void Text::EnsureTexture() {
  float wrap = 0;
  if (auto* rt = dynamic_cast<RectTransform*>(&transform())) wrap = std::max(0.0f, rt->rect().width);
  // wrapWidth_ starts at -1, which no width clamped to 0 or more can equal.
  if (!textDirty_ && wrap == wrapWidth_) return;
  textDirty_ = false;
  wrapWidth_ = wrap;
  // Zeroed before the early exits, so an empty string or a failed raster leaves no quad to draw.
  // The dirty flag is already cleared, so a failure is not retried until the text, size or
  // rectangle changes.
  textSize_ = {0, 0};
  if (text_.empty()) return;
  int w = 0, h = 0;
  std::vector<Color32> px;
  if (!text_detail::Rasterize(name(), text_, fontSize_, wrap, w, h, px)) return;
  if (w <= 0 || h <= 0) return;
  if (!texture_.isAlive()) {
    texture_ = Assets::Create<Texture2D>(w, h, TextureFormat::RGBA32, false);
    texture_->SetName("Text " + name());
    texture_->wrapMode = TextureWrapMode::Clamp;
  } else {
    texture_->Reinitialize(w, h);
  }
  texture_->SetPixels32(px);
  texture_->Apply(false);
  textSize_ = {static_cast<float>(w), static_cast<float>(h)};
}

Vector2 Text::preferredSize() {
  EnsureTexture();
  return textSize_;
}

Ref<Texture2D> Text::mainTexture() const {
  const_cast<Text*>(this)->EnsureTexture();
  return texture_.isAlive() ? texture_ : WhiteTexture();
}

void Text::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  EnsureTexture();
  if (textSize_.x <= 0 || textSize_.y <= 0) return;
  Rect r = rectTransform().rect();
  int a = static_cast<int>(alignment);
  // Anchors count row by row from the upper left: MiddleRight is 5, so hf = (5 % 3) * 0.5 = 1 and
  // vf = 1 - (5 / 3) * 0.5 = 0.5.
  float hf = (a % 3) * 0.5f, vf = 1.0f - (a / 3) * 0.5f; // fractions from the lower-left corner
  float x0 = r.xMin() + (r.width - textSize_.x) * hf;
  float y0 = r.yMin() + (r.height - textSize_.y) * vf;
  // Whole pixels keep glyphs sharp in overlays.
  x0 = std::floor(x0 + 0.5f);
  y0 = std::floor(y0 + 0.5f);
  float x1 = x0 + textSize_.x, y1 = y0 + textSize_.y;
  Color32 c = ToColor32(color());
  vh.AddVert({x0, y0, 0}, c, {0, 0, 0, 0});
  vh.AddVert({x0, y1, 0}, c, {0, 1, 0, 0});
  vh.AddVert({x1, y1, 0}, c, {1, 1, 0, 0});
  vh.AddVert({x1, y0, 0}, c, {1, 0, 0, 0});
  vh.AddTriangle(0, 1, 2);
  vh.AddTriangle(2, 3, 0);
}

void Text::OnDestroyed() {
  if (texture_.isAlive()) Object::Destroy(texture_);
}

} // namespace eng
