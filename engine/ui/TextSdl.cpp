// Text on the desktop: SDL2_ttf (FreeType) renders the glyphs.
#include <SDL_ttf.h>

#include <algorithm>
#include <map>

#include "engine/core/Log.hpp"
#include "engine/core/Services.hpp"
#include "engine/render/Texture2D.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/TextRaster.hpp"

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

bool text_detail::Rasterize(const std::string& name, const std::string& text, int px, float wrap, int& w, int& h,
                            std::vector<Color32>& pixels) {
  TTF_Font* font = FontOfSize(px);
  if (!font) return false;
  // White glyphs: the vertex colour tints them, so a colour change needs no new texture.
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = wrap >= 1 ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, static_cast<Uint32>(wrap))
                             : TTF_RenderUTF8_Blended(font, text.c_str(), white);
  if (!s) {
    Log::Error("Text '" + name + "': cannot render the text: " + TTF_GetError());
    return false;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0); // bytes R, G, B, A
  SDL_FreeSurface(s);
  if (!rgba) return false;
  w = std::min(rgba->w, Texture2D::kMaxSize);
  h = std::min(rgba->h, Texture2D::kMaxSize);
  pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), Color32{});
  SDL_LockSurface(rgba);
  const auto* bytes = static_cast<const uint8_t*>(rgba->pixels);
  for (int y = 0; y < h; ++y) {
    // Surfaces are top-down with padded rows; textures are bottom-up.
    const uint8_t* row = bytes + static_cast<ptrdiff_t>(y) * rgba->pitch;
    Color32* out = &pixels[static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w)];
    for (int x = 0; x < w; ++x) out[x] = {row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return true;
}

} // namespace eng
