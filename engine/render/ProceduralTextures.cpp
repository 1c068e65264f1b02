#include "engine/render/ProceduralTextures.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Errors.hpp"
#include "engine/core/Math.hpp"
#include "engine/render/Texture2D.hpp"

namespace eng::ProceduralTextures {
namespace {

// Integer hash: the same art on every machine, whatever the engine's random state.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}
float Hash01(uint32_t x, uint32_t y, uint32_t seed) {
  return static_cast<float>(Hash(x, y, seed) & 0xffffff) / 16777215.0f;
}

// Value noise on a grid of `cells` per side, wrapping so the texture tiles.
float TiledNoise(float u, float v, int cells, uint32_t seed) {
  const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  auto at = [&](int gx, int gy) {
    const int wx = ((gx % cells) + cells) % cells, wy = ((gy % cells) + cells) % cells;
    return Hash01(static_cast<uint32_t>(wx), static_cast<uint32_t>(wy), seed);
  };
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}
float Fbm(float u, float v, int baseCells, uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < 4; ++o) {
    sum += TiledNoise(u, v, baseCells << o, seed + static_cast<uint32_t>(o)) * amp;
    norm += amp;
    amp *= 0.5f;
  }
  return sum / norm;
}

Color Mix(Color a, Color b, float t) { return Color::Lerp(a, b, t); }
Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

using Painter = std::function<Color(float u, float v, int x, int y)>;

// Painting is the cost (noise per pixel); the pixels of each name are painted once per process
// and copied into every texture made of it (a new engine, a stage's assets loaded again).
std::unique_ptr<Texture2D> Paint(const std::string& name, int w, int h, const Painter& paint) {
  static std::mutex lock;
  static std::map<std::string, std::vector<Color32>> painted;
  std::vector<Color32> px;
  {
    std::lock_guard<std::mutex> hold(lock);
    auto it = painted.find(name);
    if (it != painted.end()) px = it->second;
  }
  if (px.empty()) {
    px.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
        px[static_cast<size_t>(x + y * w)] = ToColor32(paint(u, v, x, y));
      }
    std::lock_guard<std::mutex> hold(lock);
    painted.emplace(name, px);
  }
  auto tex = std::make_unique<Texture2D>(w, h, TextureFormat::RGBA32, false);
  tex->SetName(name);
  tex->SetPixels32(px);
  tex->Apply(false, false);
  return tex;
}

// Brick courses: 2 bricks across, 4 courses up, every other course shifted by half a brick.
// Big enough to read on a one-unit wall segment, which gets the whole texture.
Color Bricks(float u, float v, int, int) {
  const int rows = 4, cols = 2;
  const float fy = v * rows;
  const int row = static_cast<int>(fy);
  const float fx = u * cols + (row % 2 ? 0.5f : 0.0f);
  const int col = static_cast<int>(std::floor(fx)) % cols;
  const float bx = fx - std::floor(fx), by = fy - static_cast<float>(row);
  const float mortar = 0.05f;
  const float grain = Fbm(u, v, 8, 7);
  if (bx < mortar * 0.5f || bx > 1 - mortar * 0.5f || by < mortar || by > 1 - mortar)
    return Shade(Color(0.78f, 0.74f, 0.68f), 0.85f + 0.2f * grain);
  const float tint = Hash01(static_cast<uint32_t>(col), static_cast<uint32_t>(row), 3);
  Color brick = Mix(Color(0.62f, 0.25f, 0.18f), Color(0.78f, 0.40f, 0.26f), tint);
  // Slightly darker lower edge so the courses read from a distance.
  const float edge = by < 0.2f ? 0.85f : 1.0f;
  return Shade(brick, (0.8f + 0.35f * grain) * edge);
}

Color Grass(float u, float v, int, int) {
  const float n = Fbm(u, v, 4, 11);
  const float blades = Hash01(static_cast<uint32_t>(u * 512), static_cast<uint32_t>(v * 512), 5);
  Color base = Mix(Color(0.30f, 0.55f, 0.22f), Color(0.45f, 0.70f, 0.28f), n);
  return Shade(base, 0.88f + 0.2f * blades);
}

// Large pale floor tiles with thin seams: the stage ground.
Color Tiles(float u, float v, int, int) {
  const int cells = 4;
  const float fx = u * cells, fy = v * cells;
  const float bx = fx - std::floor(fx), by = fy - std::floor(fy);
  const float n = Fbm(u, v, 8, 21);
  const bool seam = bx < 0.02f || bx > 0.98f || by < 0.02f || by > 0.98f;
  const int cx = static_cast<int>(fx), cy = static_cast<int>(fy);
  Color base = ((cx + cy) % 2) ? Color(0.80f, 0.83f, 0.76f) : Color(0.74f, 0.79f, 0.70f);
  if (seam) return Shade(base, 0.7f);
  return Shade(base, 0.92f + 0.12f * n);
}

Color Stone(float u, float v, int, int) {
  const float n = Fbm(u, v, 4, 31);
  return Shade(Mix(Color(0.45f, 0.42f, 0.40f), Color(0.66f, 0.62f, 0.58f), n), 1.0f);
}

// Soft round puff, white with alpha falling off to the rim: smoke and dust.
Color Puff(float u, float v, int, int) {
  const float dx = u - 0.5f, dy = v - 0.5f;
  const float r = std::sqrt(dx * dx + dy * dy) * 2;
  const float n = Fbm(u, v, 4, 41);
  float a = std::clamp(1 - r, 0.0f, 1.0f);
  a = a * a * (0.6f + 0.4f * n);
  return Color(1, 1, 1, a);
}

// A bright star with rays: bangs and sparks.
Color Flash(float u, float v, int, int) {
  const float dx = u - 0.5f, dy = v - 0.5f;
  const float r = std::sqrt(dx * dx + dy * dy) * 2;
  const float ang = std::atan2(dy, dx);
  const float rays = std::pow(std::fabs(std::cos(ang * 4)), 8.0f) * std::clamp(1 - r, 0.0f, 1.0f);
  const float core = std::clamp(1 - r * 2.2f, 0.0f, 1.0f);
  const float a = std::clamp(core + rays * 0.8f, 0.0f, 1.0f);
  return Color(1, 1, 1, a);
}

// A small hard dot with a glow: fireworks.
Color Spark(float u, float v, int, int) {
  const float dx = u - 0.5f, dy = v - 0.5f;
  const float r = std::sqrt(dx * dx + dy * dy) * 2;
  const float a = std::clamp(1 - r, 0.0f, 1.0f);
  return Color(1, 1, 1, std::clamp(a * a * 1.5f + (r < 0.3f ? 0.6f : 0.0f), 0.0f, 1.0f));
}

// A walker's coat: a friendly face on the upper half, a belt, and cloth below. The colour comes
// from the material, so the texture is near white.
Color Walker(float u, float v, int, int) {
  const float n = Fbm(u, v, 8, 51);
  Color c = Shade(Color(1, 1, 1), 0.9f + 0.1f * n);
  // Face: the front of a cylinder mapping is around u = 0.75 (wraps once around the body).
  const float fu = u - 0.75f;
  auto eye = [&](float cu, float cv) {
    const float du = (fu - cu) * 3.0f, dv = v - cv;
    return du * du + dv * dv < 0.0016f;
  };
  if (eye(-0.035f, 0.78f) || eye(0.035f, 0.78f)) return Color(0.08f, 0.08f, 0.1f);
  const float mu = fu * 3.0f, mv = v - 0.7f;
  if (std::fabs(mu * mu * 6 + mv) < 0.008f && std::fabs(mu) < 0.09f) return Color(0.25f, 0.08f, 0.08f);
  if (v > 0.45f && v < 0.5f) return Shade(c, 0.45f);
  return c;
}

// Glazed vase: bands and a wavy stripe; white so the material tints it.
Color Vase(float u, float v, int, int) {
  const float n = Fbm(u, v, 8, 61);
  const float wave = std::sin(u * 6.2831853f * 6) * 0.03f;
  Color c(1, 1, 1);
  if (std::fabs(v - 0.55f - wave) < 0.04f) c = Color(0.25f, 0.35f, 0.85f);
  if (std::fabs(v - 0.3f) < 0.015f || std::fabs(v - 0.8f) < 0.015f) c = Color(0.95f, 0.8f, 0.25f);
  return Shade(c, 0.9f + 0.1f * n);
}

Color Sky(float, float v, int, int) { return Mix(Color(0.62f, 0.80f, 0.96f), Color(0.30f, 0.52f, 0.88f), v); }

struct Entry {
  const char* name;
  int w, h;
  Color (*paint)(float, float, int, int);
};
const Entry kEntries[] = {
    {"bricks", 256, 256, Bricks}, {"grass", 256, 256, Grass}, {"tiles", 256, 256, Tiles}, {"stone", 64, 64, Stone},
    {"puff", 64, 64, Puff},       {"flash", 64, 64, Flash},   {"spark", 32, 32, Spark},   {"walker", 256, 128, Walker},
    {"vase", 128, 128, Vase},     {"sky", 8, 128, Sky},
};

} // namespace

const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const Entry& e : kEntries) n.emplace_back(e.name);
    return n;
  }();
  return names;
}

std::unique_ptr<Texture2D> Make(const std::string& name) {
  for (const Entry& e : kEntries)
    if (name == e.name) return Paint("gen:" + name, e.w, e.h, e.paint);
  std::string known;
  for (const Entry& e : kEntries) known += std::string(known.empty() ? "" : ", ") + e.name;
  throw DataError("gen:" + name + ": no such generated texture (known: " + known + ")");
}

} // namespace eng::ProceduralTextures
