// Draws the program's icon at the sizes given and writes each as <dir>/<N>x<N>/wallbreak.png:
// a green rounded square (the ground), a brick wall drawn as one curved stroke across it, a
// walker on one side and a vase on the other. Every size is drawn from the shapes, with 4 × 4
// samples per pixel, not scaled from another size.
//
// Usage: make_icon DIR SIZE...
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

struct Rgba {
  float r, g, b, a;
};

// Over-compositing of `c` with coverage `k` onto `dst`.
void Over(Rgba& dst, Rgba c, float k) {
  const float a = c.a * k;
  dst.r = c.r * a + dst.r * (1 - a);
  dst.g = c.g * a + dst.g * (1 - a);
  dst.b = c.b * a + dst.b * (1 - a);
  dst.a = a + dst.a * (1 - a);
}

float RoundedBox(float x, float y, float cx, float cy, float hw, float hh, float r) {
  const float qx = std::fabs(x - cx) - hw + r, qy = std::fabs(y - cy) - hh + r;
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// The wall's centre line: a gentle S from the lower left to the upper right, in unit coordinates.
float WallY(float x) { return 0.5f + 0.12f * std::sin((x - 0.5f) * 5.0f); }

// The colour at a point of the unit square (y up); transparent outside the icon.
Rgba Sample(float x, float y) {
  Rgba c{0, 0, 0, 0};
  if (RoundedBox(x, y, 0.5f, 0.5f, 0.47f, 0.47f, 0.12f) <= 0) {
    Over(c, {0.36f, 0.66f, 0.33f, 1}, 1);
    // The wall: thick along its line, with mortar joints every brick.
    const float d = std::fabs(y - WallY(x));
    if (x > 0.12f && x < 0.88f && d < 0.075f) {
      const float row = std::floor((y - WallY(x) + 0.075f) / 0.05f);
      const float u = x * 12.0f + (static_cast<int>(row) % 2 ? 0.5f : 0.0f);
      const bool joint =
          std::fabs(u - std::round(u)) < 0.06f || std::fabs(std::fmod(y - WallY(x) + 0.075f, 0.05f)) < 0.006f;
      Over(c, joint ? Rgba{0.85f, 0.82f, 0.74f, 1} : Rgba{0.72f, 0.27f, 0.18f, 1}, 1);
    }
    // A walker below the wall: a blue capsule with a head.
    if (RoundedBox(x, y, 0.3f, 0.2f, 0.06f, 0.09f, 0.06f) <= 0) Over(c, {0.2f, 0.38f, 0.85f, 1}, 1);
    if (std::hypot(x - 0.3f, y - 0.34f) < 0.05f) Over(c, {0.98f, 0.85f, 0.7f, 1}, 1);
    // A vase above it: a round body with a neck.
    if (std::hypot(x - 0.7f, y - 0.78f) < 0.08f || RoundedBox(x, y, 0.7f, 0.87f, 0.035f, 0.04f, 0.01f) <= 0)
      Over(c, {0.95f, 0.8f, 0.2f, 1}, 1);
  }
  return c;
}

bool Write(const std::filesystem::path& dir, int n) {
  std::vector<uint8_t> px(static_cast<size_t>(n) * n * 4);
  constexpr int kSub = 4;
  for (int py = 0; py < n; ++py)
    for (int pxl = 0; pxl < n; ++pxl) {
      Rgba sum{0, 0, 0, 0};
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx) {
          const float x = (static_cast<float>(pxl) + (static_cast<float>(sx) + 0.5f) / kSub) / static_cast<float>(n);
          const float y =
              1.0f - (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSub) / static_cast<float>(n);
          Rgba s = Sample(x, y);
          // Premultiplied sums, so that edges against transparency keep their colour.
          sum.r += s.r * s.a;
          sum.g += s.g * s.a;
          sum.b += s.b * s.a;
          sum.a += s.a;
        }
      uint8_t* o = &px[(static_cast<size_t>(py) * n + pxl) * 4];
      const float a = sum.a / (kSub * kSub);
      auto channel = [&](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
      o[0] = channel(sum.a > 0 ? sum.r / sum.a : 0);
      o[1] = channel(sum.a > 0 ? sum.g / sum.a : 0);
      o[2] = channel(sum.a > 0 ? sum.b / sum.a : 0);
      o[3] = channel(a);
    }
  const std::filesystem::path out = dir / (std::to_string(n) + "x" + std::to_string(n));
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  const std::string file = (out / "wallbreak.png").string();
  if (ec || !stbi_write_png(file.c_str(), n, n, 4, px.data(), n * 4)) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", file.c_str());
    return false;
  }
  return true;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_icon DIR SIZE...\n");
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    const int n = std::atoi(argv[i]);
    if (n < 8 || n > 1024) {
      std::fprintf(stderr, "make_icon: size %s: expected 8 to 1024\n", argv[i]);
      return 2;
    }
    if (!Write(argv[1], n)) return 1;
  }
  return 0;
}
