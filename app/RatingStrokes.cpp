/*
 * Builds the strokes a rating plays, as plain geometry on a stage seen from above. RatingStrokes
 * calls one generator per kind of shape, and each appends named cases to a shared list; the quick
 * mode then thins that list family by family. Lines and random curves are cut to the ground
 * through Board::Contains, while circles, boxes and zigzags are laid out from the targets or the
 * board's extent alone. Points are Vector2 with the world's z in y until OnGround turns them into
 * 3D points.
 */
#include "app/RatingStrokes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

using namespace eng;

namespace app {

// The static is built on the first call and lives to the end of the program, so callers may keep
// the reference. The names must match those the generators below put into their cases, since the
// quick selection compares them.
const std::vector<std::string>& RatingFamilies() {
  static const std::vector<std::string> f{"line", "circle1", "circle2", "circleAll", "rect", "u", "zigzag", "random"};
  return f;
}

// With a grid, the cell under the point decides and the boxes serve only for the extent; without
// one, being inside a box or on its edge is enough.
bool Board::Contains(Vector2 p) const {
  if (!ground.empty()) {
    const Piece e = Extent();
    // Points on the far edges belong to the last cell.
    const int c = std::min(columns - 1, static_cast<int>(std::floor((p.x - e.xMin) / cell)));
    const int r = std::min(rows - 1, static_cast<int>(std::floor((p.y - e.zMin) / cell)));
    // Must stay ahead of the lookup: the min above caps the indices only from above, and a point
    // left of or below the extent gives a negative one.
    if (p.x < e.xMin || p.y < e.zMin || p.x > e.xMax || p.y > e.zMax) return false;
    return ground[static_cast<size_t>(r) * columns + c] != 0;
  }
  for (auto& q : pieces)
    if (p.x >= q.xMin && p.x <= q.xMax && p.y >= q.zMin && p.y <= q.zMax) return true;
  return false;
}

// With no pieces this is an empty rectangle at the origin. Mind the order of the fields: both x
// bounds come first, then both z bounds.
Board::Piece Board::Extent() const {
  if (pieces.empty()) return {0, 0, 0, 0};
  Piece e = pieces.front();
  for (auto& q : pieces)
    e = {std::min(e.xMin, q.xMin), std::max(e.xMax, q.xMax), std::min(e.zMin, q.zMin), std::max(e.zMax, q.zMax)};
  return e;
}

// Each segment emits its start but not its end, so a shared corner appears once and the last
// corner is added after the loop. A segment of length 1 is cut into ceil(1 / 0.34) = 3 steps of a
// third each. A zero-length segment still gives one point, and a single corner comes back as it
// is.
std::vector<Vector2> SamplePolyline(const std::vector<Vector2>& corners) {
  std::vector<Vector2> out;
  for (size_t i = 0; i + 1 < corners.size(); ++i) {
    const Vector2 a = corners[i], b = corners[i + 1];
    const int n = std::max(1, static_cast<int>(std::ceil(glm::length(b - a) / kStrokeStep)));
    for (int k = 0; k < n; ++k) out.push_back(a + (b - a) * (static_cast<float>(k) / static_cast<float>(n)));
  }
  if (!corners.empty()) out.push_back(corners.back());
  return out;
}

std::vector<Vector3> OnGround(const std::vector<Vector2>& points) {
  std::vector<Vector3> out;
  out.reserve(points.size());
  for (auto& q : points) out.emplace_back(q.x, 0, q.y);
  return out;
}

// Longest means the most points, so the points should be evenly spaced. Of equal runs the first
// wins. A gap in the ground narrower than the spacing goes unseen.
std::vector<Vector2> LongestStretchOnBoard(const Board& board, const std::vector<Vector2>& points) {
  std::vector<Vector2> best, run;
  for (const Vector2& p : points) {
    if (board.Contains(p)) {
      run.push_back(p);
      continue;
    }
    if (run.size() > best.size()) best = run;
    run.clear();
  }
  // A run that reaches the last point was not closed by a point off the board, so it is compared
  // here.
  if (run.size() > best.size()) best = run;
  return best;
}

// The format may hold only conversions for doubles, such as %g or %.1f; arguments it does not use
// are ignored. Text beyond 95 characters is cut.
std::string FormatNumbers(const char* format, double a, double b, double c) {
  char buf[96];
  std::snprintf(buf, sizeof buf, format, a, b, c);
  return buf;
}

namespace {

constexpr float kPi = 3.14159265358979f;

using Path = std::vector<Vector2>;

// Groups of targets that circles, rectangles and U shapes go around: each target, each pair,
// and all of them (when there are three or more), with their names ("T1", "T1+T2", "all").
struct Group {
  std::string name;
  std::vector<Vector2> members;
};

// Size 3 stands for all targets and needs at least three, since with two it would repeat the pair.
// Three targets give 3 singles, 3 pairs and 1 "all".
std::vector<Group> TargetGroups(const std::vector<Vector2>& t, int size) {
  std::vector<Group> out;
  if (size == 1)
    for (size_t i = 0; i < t.size(); ++i) out.push_back({"T" + std::to_string(i + 1), {t[i]}});
  if (size == 2)
    for (size_t i = 0; i < t.size(); ++i)
      for (size_t j = i + 1; j < t.size(); ++j)
        out.push_back({"T" + std::to_string(i + 1) + "+T" + std::to_string(j + 1), {t[i], t[j]}});
  if (size == 3 && t.size() >= 3) out.push_back({"all", t});
  return out;
}

// Quick: the four main directions through the middle, and the two axes three units off it.
void Lines(const Board& board, bool quick, std::vector<StrokeCase>& out) {
  const Board::Piece e = board.Extent();
  const Vector2 c((e.xMin + e.xMax) / 2, (e.zMin + e.zMax) / 2);
  const Vector2 corners[4] = {{e.xMin, e.zMin}, {e.xMax, e.zMin}, {e.xMax, e.zMax}, {e.xMin, e.zMax}};
  // Directions are 15 degrees apart over half a turn, as the other half would draw the same lines
  // backwards. Quick keeps 0, 45, 90 and 135 degrees.
  for (int k = 0; k < 12; ++k) {
    if (quick && k % 3) continue;
    const float a = k * kPi / 12;
    const Vector2 d(std::cos(a), std::sin(a)), n(-std::sin(a), std::cos(a));
    // The corners projected on the normal n bound the sideways offsets of the lines, and projected
    // on the direction d they bound how far a line can run.
    float lo = 1e9f, hi = -1e9f, tlo = 1e9f, thi = -1e9f;
    for (auto& q : corners) {
      lo = std::min(lo, glm::dot(q - c, n));
      hi = std::max(hi, glm::dot(q - c, n));
      tlo = std::min(tlo, glm::dot(q - c, d));
      thi = std::max(thi, glm::dot(q - c, d));
    }
    // Offsets are whole units, at least 0.25 inside the outermost corners. A board 8 deep has lo =
    // -4 and hi = 4 at 0 degrees, so j runs from -3 to 3: seven lines.
    for (int j = static_cast<int>(std::ceil(lo + 0.25f)); j <= static_cast<int>(std::floor(hi - 0.25f)); ++j) {
      if (quick && j != 0 && (k % 6 || std::abs(j) != 3)) continue;
      // The longest stretch of the line over the ground, edge to edge.
      Path along;
      // Sampled four times finer than a stroke, so that the ends land within 0.085 of the ground's
      // edge. Only the two ends are kept and sampled again at the stroke's spacing.
      for (float t = tlo; t <= thi + 1e-4f; t += kStrokeStep / 4)
        along.push_back(c + n * static_cast<float>(j) + d * t);
      const Path best = LongestStretchOnBoard(board, along);
      if (best.size() < 2 || glm::length(best.back() - best.front()) < 2) continue;
      out.push_back({"line", FormatNumbers("line %gdeg %+g", k * 15.0, j), OnGround(SamplePolyline({best.front(), best.back()}))});
    }
  }
}

// The radius must be above zero. At r = 1.5 the path is 2 * pi * 1.5 + 1 = 10.4 long, which makes
// 31 steps and 32 points.
Path Circle(Vector2 c, float r) {
  // Once round and one unit further, so that the wall closes.
  const float sweep = 2 * kPi + 1.0f / r;
  const int n = std::max(8, static_cast<int>(std::ceil(sweep * r / kStrokeStep)));
  Path p;
  for (int i = 0; i <= n; ++i) {
    float a = -kPi / 2 + sweep * i / n;
    p.emplace_back(c.x + r * std::cos(a), c.y + r * std::sin(a));
  }
  return p;
}

void Circles(const std::vector<Vector2>& targets, std::vector<StrokeCase>& out) {
  const char* family[4] = {"", "circle1", "circle2", "circleAll"};
  for (int size = 1; size <= 3; ++size)
    for (auto& g : TargetGroups(targets, size)) {
      Vector2 c(0);
      for (auto& m : g.members) c += m;
      c /= static_cast<float>(g.members.size());
      // The radius is the distance from the group's mean to its farthest member plus a margin: two
      // targets 4 apart give 3.5, 4.5 and 5.5. A single target has reach 0, so the margin is the
      // radius.
      float reach = 0;
      for (auto& m : g.members) reach = std::max(reach, glm::length(m - c));
      for (float extra : {1.5f, 2.5f, 3.5f})
        out.push_back(
            {family[size], "circle " + g.name + FormatNumbers(" r%.1f", reach + extra), OnGround(Circle(c, reach + extra))});
    }
}

void Boxes(const std::vector<Vector2>& targets, std::vector<StrokeCase>& out) {
  for (int size = 1; size <= 3; ++size)
    for (auto& g : TargetGroups(targets, size)) {
      Vector2 mn(1e9f), mx(-1e9f);
      for (auto& m : g.members) {
        mn = glm::min(mn, m);
        mx = glm::max(mx, m);
      }
      for (float m : {1.5f, 2.5f}) {
        // The group's bounding box grown by m on each side; a single target with m = 1.5 gets a 3
        // by 3 square. South is the low z side.
        const Vector2 a = mn - Vector2(m), b = mx + Vector2(m);
        const Vector2 sw = a, se(b.x, a.y), ne = b, nw(a.x, b.y);
        // Closed: round once and one unit further along the first side.
        out.push_back({"rect", "rect " + g.name + FormatNumbers(" m%.1f", m),
                       OnGround(SamplePolyline({sw, se, ne, nw, sw, sw + Vector2(std::min(1.0f, b.x - a.x), 0)}))});
        // Open on one side: toward -z, +x, +z, -x.
        const struct {
          const char* open;
          Path corners;
        } us[4] = {
            {"-z", {sw, nw, ne, se}}, {"+x", {se, sw, nw, ne}}, {"+z", {nw, sw, se, ne}}, {"-x", {nw, ne, se, sw}}};
        for (auto& u : us)
          out.push_back({"u", "u " + g.name + FormatNumbers(" m%.1f open ", m) + u.open, OnGround(SamplePolyline(u.corners))});
      }
    }
}

// Runs half a unit inside the extent. Even rows go from low to high x and odd ones back, so each
// row starts on the side where the last one ended and the stroke never lifts.
void Zigzags(const Board& board, std::vector<StrokeCase>& out) {
  const Board::Piece e = board.Extent();
  const float x0 = e.xMin + 0.5f, x1 = e.xMax - 0.5f, z0 = e.zMin + 0.5f, z1 = e.zMax - 0.5f;
  for (float s : {1.5f, 2.5f, 3.5f}) {
    Path rows, cols;
    int i = 0;
    for (float z = z0; z <= z1 + 1e-4f; z += s, ++i) {
      rows.emplace_back(i % 2 ? x1 : x0, z);
      rows.emplace_back(i % 2 ? x0 : x1, z);
    }
    i = 0;
    for (float x = x0; x <= x1 + 1e-4f; x += s, ++i) {
      cols.emplace_back(x, i % 2 ? z1 : z0);
      cols.emplace_back(x, i % 2 ? z0 : z1);
    }
    out.push_back({"zigzag", FormatNumbers("zigzag rows %.1f", s), OnGround(SamplePolyline(rows))});
    out.push_back({"zigzag", FormatNumbers("zigzag columns %.1f", s), OnGround(SamplePolyline(cols))});
  }
}

// Smooth random curves: a Catmull-Rom curve through two to five random points of the ground.
void RandomCurves(const Board& board, uint32_t seed, int count, std::vector<StrokeCase>& out) {
  // The order of the draws is part of the result: one more or one fewer shifts every later curve.
  // The distributions are left to the standard library, so another library may give other curves
  // for the same seed.
  std::mt19937 rng(seed ^ 0x5a7e11u);
  const Board::Piece e = board.Extent();
  std::uniform_real_distribution<float> ux(e.xMin, e.xMax), uz(e.zMin, e.zMax);
  auto pointOnGround = [&] {
    for (int tries = 0; tries < 200; ++tries) {
      Vector2 p(ux(rng), uz(rng));
      if (board.Contains(p)) return p;
    }
    return Vector2((e.xMin + e.xMax) / 2, (e.zMin + e.zMax) / 2);
  };
  // The board must have ground, since i advances only for a kept curve. Rejected ones are drawn
  // again, so exactly count strokes come out, numbered from 1 without gaps.
  for (int i = 0; i < count;) {
    const int k = std::uniform_int_distribution<int>(2, 5)(rng);
    Path ctl;
    for (int j = 0; j < k; ++j) ctl.push_back(pointOnGround());
    Path dense;
    for (size_t j = 0; j + 1 < ctl.size(); ++j) {
      // The first and last control points stand in for their missing neighbours, so the curve
      // starts and ends on them; two control points give a straight line.
      Vector2 p0 = ctl[j ? j - 1 : 0], p1 = ctl[j], p2 = ctl[j + 1], p3 = ctl[std::min(j + 2, ctl.size() - 1)];
      for (int s = 0; s < 16; ++s) {
        float t = s / 16.0f, t2 = t * t, t3 = t2 * t;
        dense.push_back(0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                                (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3));
      }
    }
    // The segments stop at t = 15/16, because their end is the start of the next one; the last has
    // no next, so its end is added here.
    dense.push_back(ctl.back());
    // The curve bulges past its points: keep its longest stretch over the ground.
    const Path best = LongestStretchOnBoard(board, SamplePolyline(dense));
    if (best.size() < 2) continue;
    ++i;
    out.push_back({"random", "random " + std::to_string(i), OnGround(best)});
  }
}

} // namespace

// The order of the calls is the order of the strokes in a full rating. The random curves have a
// generator of their own, so changing another family leaves them as they were.
std::vector<StrokeCase> RatingStrokes(const Board& board, const std::vector<Vector2>& targets, uint32_t seed,
                                      bool quick) {
  std::vector<StrokeCase> all;
  Lines(board, quick, all);
  Circles(targets, all);
  Boxes(targets, all);
  Zigzags(board, all);
  RandomCurves(board, seed, quick ? 10 : 200, all);
  if (!quick) return all;
  // A few per family, spread over it (the middle of each of four equal slices).
  std::vector<StrokeCase> out;
  for (auto& f : RatingFamilies()) {
    // Pointers into the full list, which must not grow or be reordered while they are in use.
    std::vector<StrokeCase*> of;
    for (auto& s : all)
      if (s.family == f) of.push_back(&s);
    // Lines and random curves were already thinned when they were generated.
    const size_t keep = f == "random" || f == "line" ? of.size() : std::min<size_t>(4, of.size());
    // Of 24 strokes the four kept are numbers 3, 9, 15 and 21, counted from 0. When all are kept
    // the formula gives i itself. No index comes twice, so moving out of the list is fine.
    for (size_t i = 0; i < keep; ++i) out.push_back(std::move(*of[(2 * i + 1) * of.size() / (2 * keep)]));
  }
  return out;
}

} // namespace app
