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
inline uint64_t PackBools8(uint64_t w) {
  if constexpr (std::endian::native != std::endian::little) w = __builtin_bswap64(w);
  return (w * 0x0102040810204080ULL) >> 56;
}

// Writes the runs of one row to `out` and returns how many. Works 64 cells at a time: empty
// and full stretches cost a few loads, and the run ends of mixed stretches come from the bit
// transitions, which alternate start, end, start...
size_t ExtractRuns(const bool* row, int32_t width, Run* out) {
  Run* o = out;
  int32_t x = 0;
  uint64_t prev = 0; // the cell left of the current block
  int32_t start = 0;
  for (; x + 64 <= width; x += 64) {
    uint64_t w[8];
    std::memcpy(w, row + x, 64);
    const uint64_t any = w[0] | w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7];
    if (!prev && !any) continue;
    uint64_t m = 0;
    for (int k = 0; k < 8; ++k) m |= PackBools8(w[k]) << (8 * k);
    uint64_t t = m ^ ((m << 1) | prev);
    prev = m >> 63;
    while (t) {
      const int i = std::countr_zero(t);
      t &= t - 1;
      if ((m >> i) & 1) {
        start = x + i;
      } else {
        *o++ = {start, x + i};
      }
    }
  }
  for (; x < width; ++x) {
    const uint64_t c = row[x] ? 1 : 0;
    if (c != prev) {
      if (c)
        start = x;
      else
        *o++ = {start, x};
      prev = c;
    }
  }
  if (prev) *o++ = {start, width};
  return static_cast<size_t>(o - out);
}

// Union-find over provisional labels. A label's parent is never larger than the label, so the
// root of a set is the smallest label it ever received.
struct Labels {
  std::vector<uint16_t> parent = std::vector<uint16_t>(ColorUtil::kMaxLabels + 1);
  uint32_t next = 0;

  uint16_t Fresh(eng::Vector2Int size) {
    if (next == ColorUtil::kMaxLabels)
      throw eng::ArgumentError("ColorUtil.CreateGroupArea: the " + std::to_string(size.x) + " x " +
                               std::to_string(size.y) + " mask needs more than " +
                               std::to_string(ColorUtil::kMaxLabels) + " provisional labels (labels are 16-bit)");
    ++next;
    parent[next] = static_cast<uint16_t>(next);
    return static_cast<uint16_t>(next);
  }
  uint16_t Find(uint16_t i) {
    while (parent[i] != i) {
      parent[i] = parent[parent[i]]; // path halving: changes no root
      i = parent[i];
    }
    return i;
  }
  // Joins two roots; returns the new root.
  uint16_t Join(uint16_t a, uint16_t b) {
    if (a == b) return a;
    if (a < b) {
      parent[b] = a;
      return a;
    }
    parent[a] = b;
    return b;
  }
};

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

LabelArray ColorUtil::CreateGroupArea(AreaType type, std::span<const bool> alphaArea, eng::Vector2Int size) {
  CheckGrid("CreateGroupArea", alphaArea.size(), size);
  const int32_t W = size.x, H = size.y;
  const auto stride = static_cast<size_t>(W);
  LabelArray labels(stride * static_cast<size_t>(H));
  if (type != AreaType::Near8 && type != AreaType::Near4) return labels;
  if (W == 0 || H == 0) return labels;
  // Near8 reaches back to x - 1 in the row below; Near4 only straight down.
  const int32_t reach = type == AreaType::Near8 ? 1 : 0;

  // At most (W + 1) / 2 runs per row. The arrays are left uninitialised: pages that no run
  // reaches are never touched.
  const size_t maxRuns = (stride + 1) / 2 * static_cast<size_t>(H);
  std::unique_ptr<Run[]> runs(new Run[maxRuns]);
  std::unique_ptr<uint16_t[]> runLabel(new uint16_t[maxRuns]);
  std::vector<uint32_t> rowStart(static_cast<size_t>(H) + 1, 0);
  Labels set;

  size_t count = 0;
  for (int32_t y = 0; y < H; ++y) {
    const size_t first = count;
    rowStart[static_cast<size_t>(y)] = static_cast<uint32_t>(first);
    count += ExtractRuns(alphaArea.data() + static_cast<size_t>(y) * stride, W, runs.get() + first);
    const size_t prevEnd = first;
    size_t j = y > 0 ? rowStart[static_cast<size_t>(y) - 1] : first; // runs of the row below
    for (size_t r = first; r < count; ++r) {
      const int32_t x0 = runs[r].x0, x1 = runs[r].x1;
      while (j < prevEnd && runs[j].x1 <= x0 - reach) ++j;
      size_t k = j;
      uint16_t node;
      // Only the run's first cell can lack a labelled earlier neighbour (every later cell has
      // its left one): it has one when the first connected run below starts at or before x0.
      if (k < prevEnd && runs[k].x0 < x1 && runs[k].x0 <= x0)
        node = set.Find(runLabel[k++]);
      else
        node = set.Fresh(size);
      for (; k < prevEnd && runs[k].x0 < x1; ++k) node = set.Join(node, set.Find(runLabel[k]));
      runLabel[r] = node;
    }
  }
  rowStart[static_cast<size_t>(H)] = static_cast<uint32_t>(count);

  // Parents are smaller than their labels: in increasing order every parent is already a root.
  for (uint32_t l = 1; l <= set.next; ++l) set.parent[l] = set.parent[set.parent[l]];
  // Short runs are written as one block of 8 labels followed by a block of 8 zeros at the run's
  // end: the zeros undo the overshoot, and the next run (which starts past the zeros' start)
  // writes its own block afterwards. Runs past the last 16 cells of the grid take the plain loop.
  uint16_t* const base = labels.data();
  const size_t total = stride * static_cast<size_t>(H);
  static constexpr uint16_t kZeros[8] = {};
  for (int32_t y = 0; y < H; ++y) {
    const size_t rowBase = static_cast<size_t>(y) * stride;
    for (uint32_t r = rowStart[static_cast<size_t>(y)]; r < rowStart[static_cast<size_t>(y) + 1]; ++r) {
      const uint16_t label = set.parent[runLabel[r]];
      const size_t x0 = rowBase + static_cast<size_t>(runs[r].x0), x1 = rowBase + static_cast<size_t>(runs[r].x1);
      if (x1 + 8 <= total && x0 + 8 <= total) {
        const uint16_t block[8] = {label, label, label, label, label, label, label, label};
        std::memcpy(base + x0, block, sizeof block);
        for (size_t x = x0 + 8; x < x1; ++x) base[x] = label;
        std::memcpy(base + x1, kZeros, sizeof kZeros);
      } else {
        for (size_t x = x0; x < x1; ++x) base[x] = label;
      }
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
