/*
 * Labels connected true cells of a mask, walks the outline of a mask and cuts a polygon into
 * triangles. The three parts share no state: CreateGroupArea and GetOutLine read a caller's bool
 * array laid out as x + y * width, while Triangulator works on its own m_points. Triangulate picks
 * a winding with Area, then offers consecutive corners to Snip, which asks InsideTriangle about
 * the remaining corners, and collects the indices of the triangles cut off.
 */
#pragma once
// Slow, literal transcriptions of the labelling, outline and ear-clipping rules, step by step as
// documented, with the hash-table equivalences and no shortcuts. The fast code must match them
// exactly; the benchmarks use them as their baseline.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/core/Math.hpp"
#include "toolkit/image/ColorUtil.hpp"

namespace literal {

using AreaType = Quorvel::ColorUtil::AreaType;

inline std::vector<uint16_t> CreateGroupArea(AreaType type, const bool* alphaArea, eng::Vector2Int size) {
  const int W = size.x, H = size.y;
  // One extra column on the left and one extra row below y = 0 stay 0xFFFF, so reads at x - 1 and
  // y - 1 need no bounds check; getIndex(-1, -1) is slot 0.
  std::vector<uint16_t> temp(static_cast<size_t>(W + 1) * static_cast<size_t>(H + 1), 0xFFFF);
  std::unordered_map<uint16_t, uint16_t> dict;
  // Follows the links to the end of the chain. It terminates because a link is stored from a label
  // to a strictly smaller one, and 0xFFFF is never a key.
  auto getSmallIndex = [&](uint16_t label) {
    for (auto it = dict.find(label); it != dict.end(); it = dict.find(label)) label = it->second;
    return label;
  };
  auto getAlphaIndex = [&](int x, int y) { return static_cast<size_t>(x) + static_cast<size_t>(y) * W; };
  auto getIndex = [&](int x, int y) { return static_cast<size_t>(x + (y + 1) * (W + 1) + 1); };

  uint16_t next = 1;
  if (type == AreaType::Near8 || type == AreaType::Near4) {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        if (!alphaArea[getAlphaIndex(x, y)]) continue;
        uint16_t n[3];
        int count = 0;
        if (type == AreaType::Near8) n[count++] = getSmallIndex(temp[getIndex(x - 1, y - 1)]);
        n[count++] = getSmallIndex(temp[getIndex(x, y - 1)]);
        n[count++] = getSmallIndex(temp[getIndex(x - 1, y)]);
        uint16_t m = 0xFFFF;
        for (int i = 0; i < count; ++i) m = n[i] < m ? n[i] : m;
        uint16_t label;
        if (m == 0xFFFF)
          label = next++;
        else
          label = m;
        temp[getIndex(x, y)] = label;
        // Joins the regions that meet here. With 101 below 111, the bottom cells get 1 and 2, and
        // the last cell of the upper row links 2 to 1.
        for (int i = 0; i < count; ++i)
          if (n[i] != 0xFFFF && n[i] != label) dict[n[i]] = label;
      }
  }
  std::vector<uint16_t> result(static_cast<size_t>(W) * static_cast<size_t>(H));
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // A second pass is needed because a cell may have been labelled before its region merged.
      // Merged numbers are not reused, so the results can have gaps.
      uint16_t r = getSmallIndex(temp[getIndex(x, y)]);
      result[getAlphaIndex(x, y)] = r == 0xFFFF ? 0 : r;
    }
  return result;
}

inline eng::Vector2Int GetFirstPosition(const bool* m, eng::Vector2Int size) {
  for (int y = 0; y < size.y; ++y)
    for (int x = 0; x < size.x; ++x)
      if (m[x + y * size.x]) return {x, y};
  return {-1, -1};
}

inline std::vector<eng::Vector2Int> GetOutLine(const bool* m, eng::Vector2Int size) {
  static const eng::Vector2Int dirs[8] = {{-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}};
  const eng::Vector2Int start = GetFirstPosition(m, size);
  eng::Vector2Int current = start;
  int d = 0;
  long long count = 0;
  std::vector<eng::Vector2Int> outline;
  for (;;) {
    // Resumes one step clockwise past the way back: after moving up (2) the search starts at 7,
    // lower left. The seven tries leave out the way back itself.
    d += 5;
    bool ok = false;
    eng::Vector2Int candidate{};
    for (int tries = 0; tries < 7; ++tries) {
      if (d >= 8) d -= 8;
      candidate = current + dirs[d];
      if (candidate.x >= 0 && candidate.x < size.x && candidate.y >= 0 && candidate.y < size.y &&
          m[candidate.x + candidate.y * size.x]) {
        ok = true;
        break;
      }
      d += 1;
    }
    if (!ok) {
      eng::Log::Error("Out of Check");
      return outline;
    }
    // The start cell comes last in the list, when the walk returns to it.
    outline.push_back(candidate);
    count += 1;
    if (count > static_cast<long long>(size.x) * size.y) {
      eng::Log::Error("Out of Check2");
      return outline;
    }
    if (candidate == start) return outline;
    current = candidate;
  }
}

struct Triangulator {
  std::vector<eng::Vector2> m_points;
  static constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();

  float Area() const {
    int n = static_cast<int>(m_points.size());
    float A = 0.0f;
    for (int p = n - 1, q = 0; q < n; p = q++) {
      eng::Vector2 pval = m_points[p], qval = m_points[q];
      A += pval.x * qval.y - qval.x * pval.y;
    }
    return A * 0.5f;
  }
  static bool InsideTriangle(eng::Vector2 A, eng::Vector2 B, eng::Vector2 C, eng::Vector2 P) {
    float ax = C.x - B.x, ay = C.y - B.y, bx = A.x - C.x, by = A.y - C.y, cx = B.x - A.x, cy = B.y - A.y;
    float apx = P.x - A.x, apy = P.y - A.y, bpx = P.x - B.x, bpy = P.y - B.y, cpx = P.x - C.x, cpy = P.y - C.y;
    float aCROSSbp = ax * bpy - ay * bpx;
    float cCROSSap = cx * apy - cy * apx;
    float bCROSScp = bx * cpy - by * cpx;
    return aCROSSbp >= 0.0f && bCROSScp >= 0.0f && cCROSSap >= 0.0f;
  }
  bool Snip(int u, int v, int w, int n, const std::vector<int>& V) const {
    eng::Vector2 A = m_points[V[u]], B = m_points[V[v]], C = m_points[V[w]];
    // Zero and negative areas are rejected, but a NaN compares false and goes on to the corner
    // test.
    if ((B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x) < kEpsilon) return false;
    for (int p = 0; p < n; p++) {
      if (p == u || p == v || p == w) continue;
      if (InsideTriangle(A, B, C, m_points[V[p]])) return false;
    }
    return true;
  }
  std::vector<int> Triangulate() const {
    std::vector<int> indices;
    int n = static_cast<int>(m_points.size());
    if (n < 3) return indices;
    std::vector<int> V(n);
    if (Area() > 0)
      for (int v = 0; v < n; v++) V[v] = v;
    else
      for (int v = 0; v < n; v++) V[v] = (n - 1) - v;
    int nv = n;
    int count = 2 * nv;
    for (int v = nv - 1; nv > 2;) {
      // The budget is two rounds of the remaining corners, renewed after a cut; when it runs out,
      // the triangles found so far come back unreversed.
      if ((count--) <= 0) return indices;
      int u = v;
      if (nv <= u) u = 0;
      v = u + 1;
      if (nv <= v) v = 0;
      int w = v + 1;
      if (nv <= w) w = 0;
      if (Snip(u, v, w, nv, V)) {
        indices.push_back(V[u]);
        indices.push_back(V[v]);
        indices.push_back(V[w]);
        for (int s = v, t = v + 1; t < nv; s++, t++) V[s] = V[t];
        nv--;
        count = 2 * nv;
      }
    }
    // Turns the counter-clockwise cuts clockwise: for the unit square, 3 0 1 1 2 3 becomes 3 2 1 1
    // 0 3.
    std::reverse(indices.begin(), indices.end());
    return indices;
  }
};

} // namespace literal
