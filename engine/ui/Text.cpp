#include "engine/ui/Text.hpp"

#include <SDL_ttf.h>

#include <algorithm>
#include <map>

#include "engine/core/Assets.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Services.hpp"
#include "engine/render/Texture2D.hpp"
#include "engine/ui/RectTransform.hpp"

namespace eng {

namespace {
// Fonts by pixel size, opened on first use and kept until the engine ends.
struct FontCache {
  std::map<int, TTF_Font*> fonts;
  bool started = false;
  ~FontCache() {
    for (auto& [px, f] : fonts) TTF_CloseFont(f);
    if (started) TTF_Quit();
  }
};

TTF_Font* FontOfSize(int px) {
  // Whether the font library could start is the process's to know; the open fonts are the
  // engine's, closed with it.
  static bool initFailed = false;
  static bool reported = false;
  FontCache& cache = CurrentService<FontCache>();
  auto& fonts = cache.fonts;
  if (initFailed) return nullptr;
  if (!cache.started) {
    if (TTF_Init() != 0) {
      initFailed = true;
      Log::Error(std::string("Text: the font library did not start: ") + TTF_GetError());
      return nullptr;
    }
    cache.started = true;
  }
  if (auto it = fonts.find(px); it != fonts.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(Text::kDefaultFont, px);
  if (!f) {
    if (!reported) Log::Error(std::string("Text: cannot open the font ") + Text::kDefaultFont + ": " + TTF_GetError());
    reported = true;
    return nullptr;
  }
  fonts[px] = f;
  return f;
}
} // namespace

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
  if (!textDirty_ && wrap == wrapWidth_) return;
  textDirty_ = false;
  wrapWidth_ = wrap;
  textSize_ = {0, 0};
  if (text_.empty()) return;
  TTF_Font* font = FontOfSize(fontSize_);
  if (!font) return;
  // White glyphs: the vertex colour tints them, so a colour change needs no new texture.
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = wrap >= 1 ? TTF_RenderUTF8_Blended_Wrapped(font, text_.c_str(), white, static_cast<Uint32>(wrap))
                             : TTF_RenderUTF8_Blended(font, text_.c_str(), white);
  if (!s) {
    Log::Error("Text '" + name() + "': cannot render the text: " + TTF_GetError());
    return;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0); // bytes R, G, B, A
  SDL_FreeSurface(s);
  if (!rgba) return;
  int w = std::min(rgba->w, Texture2D::kMaxSize), h = std::min(rgba->h, Texture2D::kMaxSize);
  std::vector<Color32> px(static_cast<size_t>(w) * static_cast<size_t>(h));
  SDL_LockSurface(rgba);
  const auto* bytes = static_cast<const uint8_t*>(rgba->pixels);
  for (int y = 0; y < h; ++y) {
    // Surfaces are top-down with padded rows; textures are bottom-up.
    const uint8_t* row = bytes + static_cast<ptrdiff_t>(y) * rgba->pitch;
    Color32* out = &px[static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w)];
    for (int x = 0; x < w; ++x) out[x] = {row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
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
