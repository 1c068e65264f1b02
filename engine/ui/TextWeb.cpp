// Text in the browser: stb_truetype renders the glyphs of the same font file the desktop uses
// (the page's data package holds it at the same path). Metrics follow FreeType's at 72 dpi, as
// SDL2_ttf sets them: a size of px pixels is an em of px pixels.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/Log.hpp"
#include "engine/render/Texture2D.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/TextRaster.hpp"

namespace eng {

namespace {
// The font file, read once for the process (it never changes while the program runs).
struct Font {
  // `info` points into these bytes, so they must not be moved, changed or freed while it is in
  // use.
  std::vector<unsigned char> bytes;
  stbtt_fontinfo info{};
  bool ok = false;
};

// `tried` is set before the read, so a missing or unusable font is logged once and later calls
// return null without touching the file again. The static Font keeps the returned pointer valid
// between calls.
const Font* LoadFont() {
  static Font font;
  static bool tried = false;
  if (tried) return font.ok ? &font : nullptr;
  tried = true;
  std::ifstream in(Text::kDefaultFont, std::ios::binary);
  // A file that did not open gives an empty vector, which the test below catches before the font
  // parser reads from it.
  font.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  font.ok = !font.bytes.empty() && stbtt_InitFont(&font.info, font.bytes.data(),
                                                  stbtt_GetFontOffsetForIndex(font.bytes.data(), 0)) != 0;
  if (!font.ok) Log::Error(std::string("Text: cannot open the font ") + Text::kDefaultFont);
  return font.ok ? &font : nullptr;
}

// The lead byte gives the sequence length. A byte that cannot lead, or a sequence cut off by the
// end of the string, becomes U+FFFD and skips one byte, so the loop always moves forward.
std::vector<uint32_t> DecodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + static_cast<size_t>(n) > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask keeps the payload bits of the lead byte. For C3 A9, n is 2 and the mask 0xFF >> 3 =
    // 0x1F leaves 3; then (3 << 6) | 0x29 = 0xE9.
    uint32_t cp = n == 1 ? c : c & (0xFFu >> (n + 1));
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3Fu);
    out.push_back(cp);
    i += static_cast<size_t>(n);
  }
  return out;
}

struct Layout {
  const stbtt_fontinfo& info;
  float scale;
  // Works in font units and scales the sum to pixels. A `next` of 0 marks the end of a line, where
  // there is no pair to kern.
  float Advance(uint32_t cp, uint32_t next) const {
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&info, static_cast<int>(cp), &adv, &lsb);
    float a = static_cast<float>(adv);
    if (next) a += static_cast<float>(stbtt_GetCodepointKernAdvance(&info, static_cast<int>(cp), static_cast<int>(next)));
    return a * scale;
  }
  float Width(const std::vector<uint32_t>& line) const {
    float w = 0;
    for (size_t i = 0; i < line.size(); ++i) w += Advance(line[i], i + 1 < line.size() ? line[i + 1] : 0);
    return w;
  }
};

// Lines broken at "\n" and, with a wrap width, between words (a word wider than the line is
// broken between letters); spaces at a wrap point are dropped.
std::vector<std::vector<uint32_t>> BreakLines(const std::vector<uint32_t>& text, const Layout& l, float wrap) {
  std::vector<std::vector<uint32_t>> lines(1);
  for (uint32_t cp : text)
    if (cp == '\n')
      lines.emplace_back();
    else
      lines.back().push_back(cp);
  // Without a wrap width the lines are returned as typed, with their spaces intact; the word loop
  // below joins words with single spaces.
  if (wrap < 1) return lines;
  std::vector<std::vector<uint32_t>> out;
  // Moves whole lines off the front of `cur` while it is wider than the wrap (a long word).
  auto splitLong = [&](std::vector<uint32_t>& cur) {
    // A single letter is left alone even when it is wider than the wrap; otherwise this loop would
    // never end.
    while (cur.size() > 1 && l.Width(cur) > wrap) {
      // Finds the longest prefix that fits, starting one letter short because the whole is known
      // to be too wide. With unkerned letters of 10 pixels and a wrap of 35, "abcdefgh" gives
      // "abc" and "def" and leaves "gh" in `cur`.
      size_t k = cur.size() - 1;
      while (k > 1 && l.Width(std::vector<uint32_t>(cur.begin(), cur.begin() + static_cast<ptrdiff_t>(k))) > wrap) --k;
      out.emplace_back(cur.begin(), cur.begin() + static_cast<ptrdiff_t>(k));
      cur.erase(cur.begin(), cur.begin() + static_cast<ptrdiff_t>(k));
    }
  };
  for (auto& line : lines) {
    std::vector<uint32_t> cur;
    size_t i = 0;
    while (i < line.size()) {
      size_t j = i;
      while (j < line.size() && line[j] != ' ') ++j; // the word [i, j)
      // The line as it would be with this word added. It is measured whole, so the space and the
      // kerning across it count towards the width.
      std::vector<uint32_t> next = cur;
      if (!next.empty()) next.push_back(' ');
      next.insert(next.end(), line.begin() + static_cast<ptrdiff_t>(i), line.begin() + static_cast<ptrdiff_t>(j));
      if (cur.empty() || l.Width(next) <= wrap) {
        cur = std::move(next);
      } else {
        out.push_back(std::move(cur));
        cur.assign(line.begin() + static_cast<ptrdiff_t>(i), line.begin() + static_cast<ptrdiff_t>(j));
      }
      // What remains of a split word stays in `cur`, so the next word can still join it on the
      // same line.
      splitLong(cur);
      i = j;
      while (i < line.size() && line[i] == ' ') ++i;
    }
    // Also runs for an empty source line, which keeps blank lines in the output.
    out.push_back(std::move(cur));
  }
  return out;
}
} // namespace

// Measures the broken lines, adds each glyph's coverage into one top-down buffer, then copies that
// into bottom-up pixels, with the coverage as alpha.
bool text_detail::Rasterize(const std::string& name, const std::string& text, int px, float wrap, int& w, int& h,
                            std::vector<Color32>& pixels) {
  const Font* font = LoadFont();
  if (!font) return false;
  const stbtt_fontinfo& info = font->info;
  const Layout layout{info, stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(px))};
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  // Both round away from the baseline so the line box holds the full extent; `descent` is normally
  // negative. An ascent of 29.7 and a descent of -7.5 pixels give 30 and -8, a line height of 38.
  const int asc = static_cast<int>(std::ceil(static_cast<float>(ascent) * layout.scale));
  const int desc = static_cast<int>(std::floor(static_cast<float>(descent) * layout.scale));
  const int lineHeight = asc - desc;
  // Rounding to nearest can land below the outward-rounded height, so the larger is taken and line
  // boxes never overlap.
  const int lineSkip = std::max(lineHeight, static_cast<int>(std::lround(static_cast<float>(ascent - descent + gap) * layout.scale)));
  const auto lines = BreakLines(DecodeUtf8(text), layout, wrap);
  float widest = 0;
  for (auto& line : lines) widest = std::max(widest, layout.Width(line));
  // At least one pixel wide, so text made only of line breaks still has a buffer.
  const int fullW = std::max(1, static_cast<int>(std::ceil(widest)));
  // The last line adds its height but no gap after it: three lines of height 38 and skip 40 make
  // 38 + 2 * 40 = 118 rows.
  const int fullH = lineHeight + lineSkip * static_cast<int>(lines.size() - 1);
  if (fullH <= 0) {
    Log::Error("Text '" + name + "': cannot render the text");
    return false;
  }
  std::vector<unsigned char> cover(static_cast<size_t>(fullW) * static_cast<size_t>(fullH), 0); // top-down
  for (size_t li = 0; li < lines.size(); ++li) {
    const auto& line = lines[li];
    const int baseline = static_cast<int>(li) * lineSkip + asc;
    float x = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      const int cp = static_cast<int>(line[i]);
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      // The pen position stays fractional so rounding does not build up along the line. At x =
      // 12.25 the glyph is rendered shifted by 0.25 and placed from column 12.
      const float shift = x - std::floor(x);
      stbtt_GetCodepointBitmapBoxSubpixel(&info, cp, layout.scale, layout.scale, shift, 0, &x0, &y0, &x1, &y1);
      const int gw = x1 - x0, gh = y1 - y0;
      if (gw > 0 && gh > 0) {
        std::vector<unsigned char> glyph(static_cast<size_t>(gw) * static_cast<size_t>(gh));
        stbtt_MakeCodepointBitmapSubpixel(&info, glyph.data(), gw, gh, gw, layout.scale, layout.scale, shift, 0, cp);
        const int ox = static_cast<int>(std::floor(x)) + x0, oy = baseline + y0;
        for (int gy = 0; gy < gh; ++gy) {
          const int ty = oy + gy;
          // Ink can reach outside the measured box, for instance left of the first pen position,
          // so pixels beyond the buffer are skipped.
          if (ty < 0 || ty >= fullH) continue;
          for (int gx = 0; gx < gw; ++gx) {
            const int tx = ox + gx;
            if (tx < 0 || tx >= fullW) continue;
            unsigned char& c = cover[static_cast<size_t>(ty) * static_cast<size_t>(fullW) + static_cast<size_t>(tx)];
            // Neighbouring glyphs can overlap, so coverage is added and capped at 255 instead of
            // overwritten or wrapped round.
            c = static_cast<unsigned char>(std::min(255, c + glyph[static_cast<size_t>(gy) * static_cast<size_t>(gw) + static_cast<size_t>(gx)]));
          }
        }
      }
      x += layout.Advance(line[i], i + 1 < line.size() ? line[i + 1] : 0);
    }
  }
  // Oversized text is cropped, keeping its left columns and top rows. The buffer's row stride
  // remains `fullW`, not `w`.
  w = std::min(fullW, Texture2D::kMaxSize);
  h = std::min(fullH, Texture2D::kMaxSize);
  pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), Color32{});
  for (int y = 0; y < h; ++y) {
    // Coverage is top-down; textures are bottom-up.
    Color32* out = &pixels[static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w)];
    for (int xx = 0; xx < w; ++xx)
      out[xx] = {255, 255, 255, cover[static_cast<size_t>(y) * static_cast<size_t>(fullW) + static_cast<size_t>(xx)]};
  }
  return true;
}

} // namespace eng
