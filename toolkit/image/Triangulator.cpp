#include "toolkit/image/Triangulator.hpp"

#include <algorithm>
#include <cmath>

namespace Quorvel {

namespace {

// The remaining corners, bucketed by position for the "is any corner inside this ear" test.
// Only a filter: every corner that the exact test could report inside is handed to it.
class CornerGrid {
public:
  CornerGrid(const std::vector<eng::Vector2>& pts) : pts_(pts) {
    const size_t n = pts.size();
    float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    bool finite = true, exactInts = true;
    double maxAbs = 0, minAbs = std::numeric_limits<double>::infinity();
    for (const eng::Vector2& p : pts) {
      finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
      for (float c : {p.x, p.y}) {
        const double a = std::fabs(static_cast<double>(c));
        maxAbs = std::max(maxAbs, a);
        if (a > 0) minAbs = std::min(minAbs, a);
        exactInts = exactInts && std::nearbyint(c) == c;
      }
    }
    // Outside these bounds products of coordinate differences may overflow or lose their
    // relative rounding bound: test every corner, as the plain algorithm does.
    usable_ = finite && maxAbs <= 0x1p60 && (minAbs == std::numeric_limits<double>::infinity() || minAbs >= 0x1p-40);
    // Integers spanning at most 4096: differences and their products are exact in float, so the
    // signs of the tests are exact and no corner outside an ear's bounding box can be inside it.
    exact_ = usable_ && exactInts && static_cast<double>(maxX) - minX <= 4096.0 &&
             static_cast<double>(maxY) - minY <= 4096.0;

    minX_ = minX;
    minY_ = minY;
    const double w = static_cast<double>(maxX) - minX, h = static_cast<double>(maxY) - minY;
    const double cells = 2.0 * static_cast<double>(n);
    // Corners far apart can make the extent (or its ratio) infinite: no square grid then.
    const double ratio = w > 0 && h > 0 ? cells * w / h : 0;
    if (std::isfinite(ratio) && ratio > 0) {
      gw_ = static_cast<int>(std::clamp(std::sqrt(ratio), 1.0, cells));
      gh_ = static_cast<int>(std::clamp(cells / gw_, 1.0, cells));
    } else {
      gw_ = w > 0 ? static_cast<int>(std::min(cells, 4096.0)) : 1;
      gh_ = h > 0 ? static_cast<int>(std::min(cells, 4096.0)) : 1;
    }
    invX_ = w > 0 ? gw_ / w : 0;
    invY_ = h > 0 ? gh_ / h : 0;
    head_.assign(static_cast<size_t>(gw_) * static_cast<size_t>(gh_), -1);
    next_.assign(n, -1);
    prev_.assign(n, -1);
    cell_.assign(n, 0);
  }

  bool usable() const { return usable_; }

  // Corner at position `pos` (index `index` into the points).
  void Insert(int32_t pos, int32_t index) {
    const eng::Vector2 p = pts_[static_cast<size_t>(index)];
    const int32_t c = CellX(p.x) + CellY(p.y) * gw_;
    cell_[static_cast<size_t>(pos)] = c;
    next_[static_cast<size_t>(pos)] = head_[static_cast<size_t>(c)];
    if (head_[static_cast<size_t>(c)] >= 0) prev_[static_cast<size_t>(head_[static_cast<size_t>(c)])] = pos;
    head_[static_cast<size_t>(c)] = pos;
  }

  void Remove(int32_t pos) {
    const auto p = static_cast<size_t>(pos);
    if (prev_[p] >= 0)
      next_[static_cast<size_t>(prev_[p])] = next_[p];
    else
      head_[static_cast<size_t>(cell_[p])] = next_[p];
    if (next_[p] >= 0) prev_[static_cast<size_t>(next_[p])] = prev_[p];
  }

  // Calls test(pos) for at least every remaining corner that could pass the inside test of the
  // counter-clockwise triangle A, B, C; stops and returns true as soon as test does. Returns
  // false when the grid cannot bound the search (the caller then tests every corner).
  template <typename F>
  bool Search(eng::Vector2 A, eng::Vector2 B, eng::Vector2 C, bool& found, F&& test) const {
    double lx = std::min(std::min(A.x, B.x), C.x), hx = std::max(std::max(A.x, B.x), C.x);
    double ly = std::min(std::min(A.y, B.y), C.y), hy = std::max(std::max(A.y, B.y), C.y);
    if (!exact_) {
      // Rounding can only let through a corner within a few units of rounding of an edge line,
      // measured from that edge's start: the ear grows by at most about 3 * 2^-24 of its
      // perimeter over the sine of its sharpest angle. The margin is twenty times that, bounded
      // from above with the longest edge L: perimeter <= 3 L and 1 / sine <= L^2 / |cross|, and
      // L <= sqrt(2) M for M the largest coordinate difference along an edge (the box's side).
      const double abx = B.x - static_cast<double>(A.x), aby = B.y - static_cast<double>(A.y);
      const double acx = C.x - static_cast<double>(A.x), acy = C.y - static_cast<double>(A.y);
      const double cross = std::fabs(abx * acy - aby * acx);
      const double m = std::max(hx - lx, hy - ly);
      // A sliver (sine below about 1e-6) would search nearly everything: let the caller scan.
      if (!(cross >= 2e-6 * m * m)) return false;
      const double margin = 3.0 * 2.8285 * 64.0 * 0x1p-24 * m * m * m / cross;
      lx -= margin;
      hx += margin;
      ly -= margin;
      hy += margin;
    }
    const int cx0 = CellX(lx), cx1 = CellX(hx), cy0 = CellY(ly), cy1 = CellY(hy);
    found = false;
    for (int cy = cy0; cy <= cy1; ++cy)
      for (int cx = cx0; cx <= cx1; ++cx)
        for (int32_t p = head_[static_cast<size_t>(cx + cy * gw_)]; p >= 0; p = next_[static_cast<size_t>(p)])
          if (test(p)) {
            found = true;
            return true;
          }
    return true;
  }

private:
  // Truncation is the floor once negative values are out of the way.
  int CellX(double x) const {
    const double c = (x - minX_) * invX_;
    return !(c >= 0) ? 0 : (c >= gw_ ? gw_ - 1 : static_cast<int>(c));
  }
  int CellY(double y) const {
    const double c = (y - minY_) * invY_;
    return !(c >= 0) ? 0 : (c >= gh_ ? gh_ - 1 : static_cast<int>(c));
  }

  const std::vector<eng::Vector2>& pts_;
  bool usable_ = false;
  bool exact_ = false;
  double minX_ = 0, minY_ = 0, invX_ = 0, invY_ = 0;
  int gw_ = 1, gh_ = 1;
  std::vector<int32_t> head_;
  std::vector<int32_t> next_, prev_, cell_;
};

} // namespace

float Triangulator::Area() const {
  const size_t n = m_points.size();
  float a = 0.0f;
  for (size_t p = n - 1, q = 0; q < n; p = q++) a += m_points[p].x * m_points[q].y - m_points[q].x * m_points[p].y;
  return a * 0.5f;
}

bool Triangulator::IsConvex(eng::Vector2 A, eng::Vector2 B, eng::Vector2 C) {
  return !((B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x) < kEpsilon);
}

std::vector<int32_t> Triangulator::Triangulate() {
  std::vector<int32_t> indices;
  const auto n = static_cast<int32_t>(m_points.size());
  if (n < 3) return indices;

  // V[pos]: the corner at position pos, counter-clockwise. Removing a corner keeps the order of
  // the others, so positions form a circular list and "the next position" is its successor.
  std::vector<int32_t> V(static_cast<size_t>(n));
  const bool ccw = Area() > 0;
  for (int32_t i = 0; i < n; ++i) V[static_cast<size_t>(i)] = ccw ? i : n - 1 - i;
  std::vector<int32_t> succ(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) succ[static_cast<size_t>(i)] = i + 1 < n ? i + 1 : 0;

  CornerGrid grid(m_points);
  if (grid.usable())
    for (int32_t pos = 0; pos < n; ++pos) grid.Insert(pos, V[static_cast<size_t>(pos)]);
  std::vector<eng::Vector2> P(static_cast<size_t>(n)); // the corners by position
  for (int32_t pos = 0; pos < n; ++pos)
    P[static_cast<size_t>(pos)] = m_points[static_cast<size_t>(V[static_cast<size_t>(pos)])];
  auto point = [&](int32_t pos) { return P[static_cast<size_t>(pos)]; };

  int32_t nv = n;
  int32_t tries = 2 * nv;
  int32_t v = nv - 1;
  indices.reserve(3 * static_cast<size_t>(n - 2));
  while (nv > 2) {
    if (tries-- <= 0) return indices;
    const int32_t u = v;
    v = succ[static_cast<size_t>(u)];
    const int32_t w = succ[static_cast<size_t>(v)];

    const eng::Vector2 A = point(u), B = point(v), C = point(w);
    if (!IsConvex(A, B, C)) continue;
    // Whether corner p lies in the ear or on its edges, the ear's edges computed once.
    const float ax = C.x - B.x, ay = C.y - B.y, bx = A.x - C.x, by = A.y - C.y, cx = B.x - A.x, cy = B.y - A.y;
    auto blocks = [&](int32_t p) {
      if (p == u || p == v || p == w) return false;
      const eng::Vector2 Q = point(p);
      const float apx = Q.x - A.x, apy = Q.y - A.y, bpx = Q.x - B.x, bpy = Q.y - B.y, cpx = Q.x - C.x, cpy = Q.y - C.y;
      return ax * bpy - ay * bpx >= 0.0f && bx * cpy - by * cpx >= 0.0f && cx * apy - cy * apx >= 0.0f;
    };
    bool blocked = false;
    if (!grid.usable() || !grid.Search(A, B, C, blocked, blocks)) {
      blocked = false;
      for (int32_t p = succ[static_cast<size_t>(w)]; p != u && !blocked; p = succ[static_cast<size_t>(p)])
        blocked = blocks(p);
    }
    if (blocked) continue;

    indices.push_back(V[static_cast<size_t>(u)]);
    indices.push_back(V[static_cast<size_t>(v)]);
    indices.push_back(V[static_cast<size_t>(w)]);
    succ[static_cast<size_t>(u)] = w;
    if (grid.usable()) grid.Remove(v);
    --nv;
    tries = 2 * nv;
    v = w; // the try after an ear starts at the corner that took the removed one's position
  }
  std::reverse(indices.begin(), indices.end());
  return indices;
}

} // namespace Quorvel
