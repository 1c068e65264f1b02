// Masks, region labelling, outline tracing and triangulation on arbitrary sizes and points.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/Errors.hpp"
#include "engine/core/Log.hpp"
#include "toolkit/image/ColorUtil.hpp"
#include "toolkit/image/Triangulator.hpp"

using Quorvel::ColorUtil;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    eng::Log::SetConsole(false);
    return true;
  }();
  (void)quiet;
  // The three header bytes must exist before they are read and subtracted from the unsigned size.
  if (size < 3) return 0;
  // First bytes: width, height, mode; then one byte per cell (odd = set), then the polygon.
  int w = data[0] % 40, h = data[1] % 40;
  auto type = data[2] & 1 ? ColorUtil::AreaType::Near4 : ColorUtil::AreaType::Near8;
  data += 3;
  size -= 3;
  size_t cells = static_cast<size_t>(w) * static_cast<size_t>(h);
  std::vector<bool> maskBits(cells);
  // A plain bool array, since std::vector<bool> packs its bits and cannot back a span of bool.
  std::unique_ptr<bool[]> mask(new bool[cells ? cells : 1]);
  // Cells past the end of the input stay clear.
  for (size_t i = 0; i < cells; ++i) mask[i] = i < size && (data[i] & 1);
  std::span<const bool> m(mask.get(), cells);
  try {
    (void)ColorUtil::CreateGroupArea(type, m, {w, h});
    (void)ColorUtil::GetOutLine(m, {w, h});
  } catch (const eng::EngineError&) {
  }
  // Clamped so that size cannot wrap: a 3 by 2 mask with 4 bytes left uses 4 and leaves no points.
  size_t used = cells < size ? cells : size;
  data += used;
  size -= used;
  std::vector<eng::Vector2> pts;
  for (size_t i = 0; i + 8 <= size && pts.size() < 300; i += 8) {
    float x, y;
    // Copied bytewise because data may be unaligned; any bit pattern gets through, NaN and
    // infinities included.
    std::memcpy(&x, data + i, 4);
    std::memcpy(&y, data + i + 4, 4);
    pts.emplace_back(x, y);
  }
  Quorvel::Triangulator t(pts);
  auto tris = t.Triangulate();
  // Each index must name an input point, so with no points any index traps.
  for (int32_t idx : tris)
    if (idx < 0 || static_cast<size_t>(idx) >= pts.size()) __builtin_trap();
  return 0;
}
