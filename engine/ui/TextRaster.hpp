#pragma once
// The glyph rendering behind Text, one per platform: SDL2_ttf on the desktop (TextSdl.cpp),
// stb_truetype in the browser (TextWeb.cpp).
#include <string>
#include <vector>

#include "engine/core/Math.hpp"

namespace eng::text_detail {

// White glyphs of `text` (UTF-8) at `px` pixels, lines wrapped at `wrap` pixels (below 1: only
// at "\n"), rows bottom-up, at most Texture2D::kMaxSize each way. False when there is no font or
// the text cannot be rendered (logged, naming the label `name`).
bool Rasterize(const std::string& name, const std::string& text, int px, float wrap, int& w, int& h,
               std::vector<Color32>& pixels);

} // namespace eng::text_detail
