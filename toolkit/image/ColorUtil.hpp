#pragma once
// Image analysis on plain pixel grids: alpha masks, connected-region labels, outer outlines.
//
// Grids are W x H cells in row order, cell (x, y) at index x + y * W, y = 0 the bottom row (the
// order in which textures hand out their pixels).
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.hpp"
#include "toolkit/image/PlainArray.hpp"

namespace Quorvel {

class ColorUtil {
public:
  enum class AreaType : int32_t {
    Near8 = 0, // edge contact and the corners (x - 1, y - 1) / (x + 1, y + 1) join cells
    Near4 = 1, // only edge contact joins cells
  };

  // True where alpha > 0.
  static BoolArray GetAlphaBinary(std::span<const eng::Color> pixels);
  // True where alpha < 1 (a partly transparent pixel is true here and in GetAlphaBinary).
  static BoolArray GetInverseAlphasBinary(std::span<const eng::Color> pixels);

  // Labels the connected regions of `alphaArea` (size.x * size.y cells): 0 outside the shape,
  // otherwise the region's label. Labels grow with the scan order (rows from y = 0, x from 0) of
  // each region's first cell and are not consecutive: label k is the k-th cell in scan order that
  // has no earlier neighbour in the shape. Near8 consults (x - 1, y - 1), (x, y - 1), (x - 1, y),
  // so cells touching only at the (x + 1, y - 1) corner stay apart. A type other than Near8 and
  // Near4 labels nothing. Raises ArgumentError when the mask is shorter than the grid, a side is
  // negative, or the mask needs more than 65534 provisional labels (labels are 16-bit).
  static LabelArray CreateGroupArea(AreaType type, std::span<const bool> alphaArea, eng::Vector2Int size);

  // The first true cell in scan order, or (-1, -1) when there is none.
  static eng::Vector2Int GetFirstPosition(std::span<const bool> binalies, eng::Vector2Int size);

  // Walks the outer boundary of the shape clockwise (y up) from its first cell and returns the
  // visited cells; the start cell comes last. Logs the error "Out of Check" when the walk finds
  // no way on (also for an empty mask or a single cell), and "Out of Check2" when it has made
  // more than W * H steps; the cells found so far are returned in both cases. The direction back
  // to the previous cell is never tried, so a dead end one cell wide stops the walk.
  static std::vector<eng::Vector2Int> GetOutLine(std::span<const bool> binalies, eng::Vector2Int size);

  // The most provisional labels a mask may need.
  static constexpr uint32_t kMaxLabels = 0xFFFE;

private:
  static void CheckGrid(const char* operation, size_t cells, eng::Vector2Int size);
};

} // namespace Quorvel
