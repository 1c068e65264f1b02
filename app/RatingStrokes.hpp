#pragma once
// The rating's stroke families round the vases and over the board: lines edge to edge, circles,
// rectangles and cups round each vase, each pair and all of them, zigzags and seeded random
// curves. Pure geometry on a board seen from above; nothing here plays.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"

namespace app {

// The stroke families, in table order. "random" is the seeded random curves.
const std::vector<std::string>& RatingFamilies();

// The ground of a stage seen from above (x, z): the boxes around its ground colliders and,
// when read from a stage, a grid of which cells have ground under them (so that rotated or
// odd-shaped ground is followed exactly, not by its box).
struct Board {
  struct Piece {
    float xMin, xMax, zMin, zMax;
  };
  std::vector<Piece> pieces;
  float cell = 0.25f;          // the grid's cell size, world units
  int columns = 0, rows = 0;   // the grid covers Extent() from its min corner
  std::vector<uint8_t> ground; // columns * rows, row-major from zMin; empty: the pieces decide
  bool onScreen = true;        // every corner is in the camera's view (set by SurveyStage)
  bool Contains(eng::Vector2 p) const;
  Piece Extent() const; // the rectangle around every piece
};

struct StrokeCase {
  std::string family;
  std::string name; // what the stroke is ("line 30deg +2", "circle T1 r2.5", ...)
  std::vector<eng::Vector3> points;
};

// Points along straight segments every `step` world units (the drawing finger's samples).
constexpr float kStrokeStep = 0.34f; // three samples per accepted point at MinInterval 1

// The finger's samples along a polyline (x, z): every corner, and points at most kStrokeStep apart.
std::vector<eng::Vector2> SamplePolyline(const std::vector<eng::Vector2>& corners);
// Points (x, z) as a stroke on the ground (y = 0).
std::vector<eng::Vector3> OnGround(const std::vector<eng::Vector2>& points);
// The longest run of consecutive points that lie over the ground.
std::vector<eng::Vector2> LongestStretchOnBoard(const Board& board, const std::vector<eng::Vector2>& points);
// printf-style formatting of up to three numbers, for stroke names and table cells.
std::string FormatNumbers(const char* format, double a, double b = 0, double c = 0);

// Every stroke of every family for a board and its targets (x, z). `quick` keeps a few strokes
// per family (spread over it) and 10 random ones. Deterministic for a given seed.
std::vector<StrokeCase> RatingStrokes(const Board& board, const std::vector<eng::Vector2>& targets, uint32_t seed,
                                      bool quick);

} // namespace app
