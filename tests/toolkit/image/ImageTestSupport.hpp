#pragma once
// Masks drawn as text for the image tests: rows from the top (highest y) down, '#' true.
#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "toolkit/image/PlainArray.hpp"

namespace image_test {

struct DrawnMask {
  Quorvel::BoolArray cells;
  eng::Vector2Int size;
};

inline DrawnMask Draw(const std::vector<std::string>& rows) {
  const int H = static_cast<int>(rows.size());
  const int W = H ? static_cast<int>(rows[0].size()) : 0;
  DrawnMask m{Quorvel::BoolArray(static_cast<size_t>(W * H)), {W, H}};
  for (int r = 0; r < H; ++r)
    for (int x = 0; x < W; ++x)
      m.cells[static_cast<size_t>(x + (H - 1 - r) * W)] = rows[static_cast<size_t>(r)][static_cast<size_t>(x)] == '#';
  return m;
}

} // namespace image_test
