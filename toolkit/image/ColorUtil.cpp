#include "toolkit/image/ColorUtil.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "engine/core/Errors.hpp"
#include "engine/core/Log.hpp"

namespace Quorvel {

namespace {

// A horizontal run of true cells [x0, x1) of one row.
struct Run {
  int32_t x0;
  int32_t x1;
};

// Bit i of the result is cell i of the 8 bools at p (bools are stored as bytes 0 and 1).
inline uint32_t PackBools8(const bool* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native != std::endian::little) w = __builtin_bswap64(w);
  return static_cast<uint32_t>((w * 0x0102040810204080ULL) >> 56);
}

inline uint64_t PackBools64(const bool* p) {
  uint64_t m = 0;
  for (int k = 0; k < 8; ++k) m |= static_cast<uint64_t>(PackBools8(p + 8 * k)) << (8 * k);
  return m;
}

// Appends the runs of one row. Works 64 cells at a time: empty and full stretches cost one
// compare, and the run ends of mixed stretches come from the bit transitions.
void ExtractRuns(const bool* row, int32_t width, std::vector<Run>& out) {
  int32_t x = 0;
  uint64_t prev = 0; // the cell left of the current block
  int32_t start = 0;
  for (; x + 64 <= width; x += 64) {
    const uint64_t m = PackBools64(row + x);
    if (m == (prev ? ~0ULL : 0ULL)) continue;
    uint64_t t = m ^ ((m << 1) | prev);
    while (t) {
      const int i = std::countr_zero(t);
      if ((m >> i) & 1)
        start = x + i;
      else
        out.push_back({start, x + i});
      t &= t - 1;
    }
    prev = m >> 63;
  }
  for (; x < width; ++x) {
    const uint64_t c = row[x] ? 1 : 0;
    if (c != prev) {
      if (c)
        start = x;
      else
        out.push_back({start, x});
      prev = c;
    }
  }
  if (prev) out.push_back({start, width});
}

// Union-find over runs; the root of a set is its earliest run in scan order.
inline uint32_t Find(std::vector<uint32_t>& parent, uint32_t i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]]; // path halving: changes no root
    i = parent[i];
  }
  return i;
}

inline void Union(std::vector<uint32_t>& parent, uint32_t a, uint32_t b) {
  a = Find(parent, a);
  b = Find(parent, b);
  if (a == b) return;
  if (a < b)
    parent[b] = a;
  else
    parent[a] = b;
}

std::string SizeText(eng::Vector2Int s) { return std::to_string(s.x) + " x " + std::to_string(s.y); }

} // namespace

void ColorUtil::CheckGrid(const char* operation, size_t cells, eng::Vector2Int size) {
  if (size.x < 0 || size.y < 0)
    throw eng::ArgumentError(std::string("ColorUtil.") + operation + ": the grid size " + SizeText(size) +
                             " has a negative side");
  const size_t need = static_cast<size_t>(size.x) * static_cast<size_t>(size.y);
  if (cells < need)
    throw eng::ArgumentError(std::string("ColorUtil.") + operation + ": the mask has " + std::to_string(cells) +
                             " cells, a " + SizeText(size) + " grid needs " + std::to_string(need));
}

BoolArray ColorUtil::GetAlphaBinary(std::span<const eng::Color> pixels) {
  BoolArray out(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) out[i] = pixels[i].a > 0.0f;
  return out;
}

BoolArray ColorUtil::GetInverseAlphasBinary(std::span<const eng::Color> pixels) {
  BoolArray out(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) out[i] = pixels[i].a < 1.0f;
  return out;
}

std::vector<uint16_t> ColorUtil::CreateGroupArea(AreaType type, std::span<const bool> alphaArea, eng::Vector2Int size) {
  CheckGrid("CreateGroupArea", alphaArea.size(), size);
  const int32_t W = size.x, H = size.y;
  std::vector<uint16_t> labels(static_cast<size_t>(W) * static_cast<size_t>(H), 0);
  if (type != AreaType::Near8 && type != AreaType::Near4) return labels;
  // Near8 reaches back to x - 1 in the row below; Near4 only straight down.
  const int32_t reach = type == AreaType::Near8 ? 1 : 0;

  std::vector<Run> runs;
  std::vector<uint32_t> rowStart(static_cast<size_t>(H) + 1, 0);
  std::vector<uint32_t> parent;
  std::vector<uint32_t> provisional; // the run's provisional label, 0 when it took a neighbour's
  uint32_t next = 0;

  for (int32_t y = 0; y < H; ++y) {
    const size_t first = runs.size();
    rowStart[static_cast<size_t>(y)] = static_cast<uint32_t>(first);
    ExtractRuns(alphaArea.data() + static_cast<size_t>(y) * static_cast<size_t>(W), W, runs);
    const size_t last = runs.size();
    for (size_t r = first; r < last; ++r) parent.push_back(static_cast<uint32_t>(r));
    provisional.resize(last, 0);

    size_t j = y > 0 ? rowStart[static_cast<size_t>(y) - 1] : first; // runs of the row below
    const size_t prevEnd = first;
    for (size_t r = first; r < last; ++r) {
      const int32_t x0 = runs[r].x0, x1 = runs[r].x1, lo = x0 - reach;
      while (j < prevEnd && runs[j].x1 <= lo) ++j;
      // Only the run's first cell can lack a labelled earlier neighbour: every later cell has
      // its left neighbour. It has one when the first connected run below starts at or before x0.
      bool fresh = true;
      for (size_t k = j; k < prevEnd && runs[k].x0 < x1; ++k) {
        if (k == j && runs[k].x0 <= x0) fresh = false;
        Union(parent, static_cast<uint32_t>(r), static_cast<uint32_t>(k));
      }
      if (fresh) provisional[r] = ++next;
    }
  }
  rowStart[static_cast<size_t>(H)] = static_cast<uint32_t>(runs.size());
  if (next > kMaxLabels)
    throw eng::ArgumentError("ColorUtil.CreateGroupArea: the " + SizeText(size) + " mask needs " +
                             std::to_string(next) + " provisional labels; 16-bit labels allow at most " +
                             std::to_string(kMaxLabels));

  // The root of each region is its first run in scan order, which always took a fresh label:
  // the smallest label the region ever received.
  for (int32_t y = 0; y < H; ++y) {
    uint16_t* row = labels.data() + static_cast<size_t>(y) * static_cast<size_t>(W);
    for (uint32_t r = rowStart[static_cast<size_t>(y)]; r < rowStart[static_cast<size_t>(y) + 1]; ++r) {
      const auto label = static_cast<uint16_t>(provisional[Find(parent, r)]);
      std::fill(row + runs[r].x0, row + runs[r].x1, label);
    }
  }
  return labels;
}

eng::Vector2Int ColorUtil::GetFirstPosition(std::span<const bool> binalies, eng::Vector2Int size) {
  CheckGrid("GetFirstPosition", binalies.size(), size);
  const size_t n = static_cast<size_t>(size.x) * static_cast<size_t>(size.y);
  if (n == 0) return {-1, -1};
  // A true bool is the byte 1.
  const void* hit = std::memchr(binalies.data(), 1, n);
  if (!hit) return {-1, -1};
  const auto i = static_cast<size_t>(static_cast<const bool*>(hit) - binalies.data());
  return {static_cast<int32_t>(i % static_cast<size_t>(size.x)), static_cast<int32_t>(i / static_cast<size_t>(size.x))};
}

std::vector<eng::Vector2Int> ColorUtil::GetOutLine(std::span<const bool> binalies, eng::Vector2Int size) {
  static constexpr int kDx[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  static constexpr int kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};

  const eng::Vector2Int start = GetFirstPosition(binalies, size);
  const int32_t W = size.x, H = size.y;
  const bool* mask = binalies.data();
  const auto stride = static_cast<ptrdiff_t>(W);
  const ptrdiff_t offset[8] = {-1, stride - 1, stride, stride + 1, 1, 1 - stride, -stride, -stride - 1};
  const uint64_t limit = static_cast<uint64_t>(W) * static_cast<uint64_t>(H);

  std::vector<eng::Vector2Int> outline;
  int32_t x = start.x, y = start.y;
  int d = 0;
  uint64_t count = 0;
  for (;;) {
    d += 5;
    bool found = false;
    if (x > 0 && y > 0 && x < W - 1 && y < H - 1) {
      // Every neighbour is inside the grid: no bounds tests.
      const bool* here = mask + x + static_cast<ptrdiff_t>(y) * stride;
      for (int tries = 0; tries < 7; ++tries, ++d) {
        if (d >= 8) d -= 8;
        if (here[offset[d]]) {
          found = true;
          break;
        }
      }
    } else {
      for (int tries = 0; tries < 7; ++tries, ++d) {
        if (d >= 8) d -= 8;
        const int32_t cx = x + kDx[d], cy = y + kDy[d];
        if (cx >= 0 && cx < W && cy >= 0 && cy < H && mask[cx + static_cast<ptrdiff_t>(cy) * stride]) {
          found = true;
          break;
        }
      }
    }
    if (!found) {
      eng::Log::Error("Out of Check");
      return outline;
    }
    x += kDx[d];
    y += kDy[d];
    outline.push_back({x, y});
    if (++count > limit) {
      eng::Log::Error("Out of Check2");
      return outline;
    }
    if (x == start.x && y == start.y) return outline;
  }
}

} // namespace Quorvel
