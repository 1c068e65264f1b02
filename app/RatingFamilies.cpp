#include "app/RatingFamilies.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "app/Autoplay.hpp"
#include "app/StageBoot.hpp"
#include "engine/core/Engine.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/navigation/Navigation.hpp"
#include "game/BreakableObject.hpp"
#include "game/GameManager.hpp"
#include "game/wall/WallBudget.hpp"

using namespace eng;

namespace app {

const std::vector<std::string>& WalkerFamilies() {
  static const std::vector<std::string> f{"walkerLoop", "walkerRect", "dashes", "arcs", "cups", "solutionPart"};
  return f;
}

const std::vector<std::string>& TableFamilies() {
  static const std::vector<std::string> f = [] {
    std::vector<std::string> all = RatingFamilies();
    all.insert(all.end(), WalkerFamilies().begin(), WalkerFamilies().end());
    return all;
  }();
  return f;
}

namespace {

constexpr float kPi = 3.14159265358979f;
using Path = std::vector<Vector2>;

Vector2 Perp(Vector2 v) { return {-v.y, v.x}; }

// Points on a circle of centre `c` and radius `r` from angle `a0` to `a1` (radians), at most a
// finger step apart.
Path ArcPoints(Vector2 c, float r, float a0, float a1) {
  const int n = std::max(2, static_cast<int>(std::ceil(std::abs(a1 - a0) * r / kStrokeStep)));
  Path p;
  for (int i = 0; i <= n; ++i) {
    const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(n);
    p.emplace_back(c.x + r * std::cos(a), c.y + r * std::sin(a));
  }
  return p;
}

// A closed loop starting at angle `start`: once round and one unit further, so that it closes.
Path Loop(Vector2 c, float r, float start) { return ArcPoints(c, r, start, start + 2 * kPi + 1.0f / r); }

// A closed rectangle that starts at the corner nearest `from`, runs once round and one unit on,
// then on round to the corner nearest `to` (where the stroke leaves it).
Path RectLoop(Vector2 mn, Vector2 mx, Vector2 from, Vector2 to) {
  const Path corners{mn, {mx.x, mn.y}, mx, {mn.x, mx.y}};
  auto nearest = [&](Vector2 p) {
    size_t k = 0;
    for (size_t i = 1; i < 4; ++i)
      if (glm::length(corners[i] - p) < glm::length(corners[k] - p)) k = i;
    return k;
  };
  const size_t first = nearest(from), last = nearest(to);
  Path p;
  for (size_t k = 0; k <= 4; ++k) p.push_back(corners[(first + k) % 4]);
  for (size_t k = 1; k <= (last + 4 - first) % 4; ++k) p.push_back(corners[(first + k) % 4]);
  if ((last + 4 - first) % 4 == 0) {
    const Vector2 along = corners[(first + 1) % 4] - corners[first];
    const float len = glm::length(along);
    if (len > 0) p.push_back(corners[first] + along * (std::min(1.0f, len) / len));
  }
  return p;
}

OnPath Along(const WalkerLayout& l, size_t w, float d) {
  const Vector2 start = l.walkers[w];
  const Path& p = w < l.paths.size() ? l.paths[w] : Path{};
  float walked = 0;
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    const Vector2 seg = p[i + 1] - p[i];
    const float len = glm::length(seg);
    if (len <= 1e-5f) continue;
    if (walked + len >= d) return {p[i] + seg * ((d - walked) / len), seg / len};
    walked += len;
  }
  Vector2 dir(0, 1);
  float best = 1e9f;
  for (const Vector2& t : l.targets)
    if (glm::length(t - start) < best && glm::length(t - start) > 1e-4f) {
      best = glm::length(t - start);
      dir = (t - start) / best;
    }
  return {start + dir * d, dir};
}

Vector2 Middle(const std::vector<Vector2>& pts, const std::vector<size_t>& which) {
  Vector2 c(0);
  for (size_t i : which) c += pts[i];
  return c / static_cast<float>(std::max<size_t>(1, which.size()));
}

std::string GroupName(const std::vector<size_t>& g, size_t all) {
  if (g.size() == all && all > 1) return "all";
  std::string s;
  for (size_t i : g) s += (s.empty() ? "W" : "+W") + std::to_string(i + 1);
  return s;
}

// Orders in which to visit pieces placed at `at`: left to right, front to back, round their
// middle, and nearest next from the leftmost; each order once.
std::vector<std::pair<std::string, std::vector<size_t>>> Orders(const std::vector<Vector2>& at, bool quick) {
  const size_t n = at.size();
  std::vector<size_t> idx(n);
  for (size_t i = 0; i < n; ++i) idx[i] = i;
  std::vector<std::pair<std::string, std::vector<size_t>>> out;
  auto add = [&](const char* name, std::vector<size_t> o) {
    for (auto& [_, seen] : out) {
      std::vector<size_t> rev(seen.rbegin(), seen.rend());
      if (seen == o || rev == o) return; // a reversed order is the same wall drawn backwards
    }
    out.emplace_back(name, std::move(o));
  };
  std::vector<size_t> byX = idx, byZ = idx, round = idx, nearest;
  std::stable_sort(byX.begin(), byX.end(), [&](size_t a, size_t b) { return at[a].x < at[b].x; });
  std::stable_sort(byZ.begin(), byZ.end(), [&](size_t a, size_t b) { return at[a].y < at[b].y; });
  Vector2 c(0);
  for (auto& p : at) c += p;
  c /= static_cast<float>(std::max<size_t>(1, n));
  std::stable_sort(round.begin(), round.end(), [&](size_t a, size_t b) {
    return std::atan2(at[a].y - c.y, at[a].x - c.x) < std::atan2(at[b].y - c.y, at[b].x - c.x);
  });
  if (n) {
    std::vector<bool> used(n, false);
    size_t cur = byX.front();
    for (size_t k = 0; k < n; ++k) {
      nearest.push_back(cur);
      used[cur] = true;
      size_t next = n;
      for (size_t j = 0; j < n; ++j)
        if (!used[j] && (next == n || glm::length(at[j] - at[cur]) < glm::length(at[next] - at[cur]))) next = j;
      cur = next;
      if (cur == n) break;
    }
  }
  add("nearest", nearest);
  add("by x", byX);
  if (!quick) {
    add("by z", byZ);
    add("round", round);
  }
  return out;
}

// Pieces joined into one stroke in `order`: each piece drawn from whichever end lies nearer the
// last, a straight stretch between them.
Path Join(const std::vector<Path>& pieces, const std::vector<size_t>& order) {
  Path corners;
  for (size_t i : order) {
    Path p = pieces[i];
    if (!corners.empty() && glm::length(p.back() - corners.back()) < glm::length(p.front() - corners.back()))
      std::reverse(p.begin(), p.end());
    corners.insert(corners.end(), p.begin(), p.end());
  }
  return SamplePolyline(corners);
}

// Loops (or rectangles) round every group, one after another in one stroke: each begun on the
// side that faces where the last one left off, closed, and left on the side that faces the next.
Path ChainedLoops(const std::vector<Vector2>& w, const std::vector<std::vector<size_t>>& groups,
                  const std::vector<size_t>& order, float margin, bool rect) {
  Path corners;
  for (size_t k = 0; k < order.size(); ++k) {
    const auto& g = groups[order[k]];
    const Vector2 c = Middle(w, g);
    const Vector2 next = k + 1 < order.size() ? Middle(w, groups[order[k + 1]]) : c - Vector2(10, 0);
    const Vector2 from = corners.empty() ? next : corners.back();
    Path piece;
    if (rect) {
      Vector2 mn(1e9f), mx(-1e9f);
      for (size_t i : g) {
        mn = glm::min(mn, w[i]);
        mx = glm::max(mx, w[i]);
      }
      piece = RectLoop(mn - Vector2(margin), mx + Vector2(margin), from, next);
    } else {
      float reach = 0;
      for (size_t i : g) reach = std::max(reach, glm::length(w[i] - c));
      const float r = reach + margin, in = std::atan2(from.y - c.y, from.x - c.x);
      float out = std::atan2(next.y - c.y, next.x - c.x) - in;
      while (out < 1.0f / r) out += 2 * kPi;
      piece = k + 1 < order.size() ? ArcPoints(c, r, in, in + 2 * kPi + out) : Loop(c, r, in);
    }
    corners.insert(corners.end(), piece.begin(), piece.end());
  }
  return SamplePolyline(corners);
}

// Whether pens of `margin` round each group of `gs` keep clear of the walkers outside it and of
// their pens (a pen through a walker, or round one that is not its own, is another grouping's).
bool PensKeepClear(const std::vector<Vector2>& w, const std::vector<std::vector<size_t>>& gs, float margin,
                   bool rect) {
  for (auto& g : gs) {
    const Vector2 c = Middle(w, g);
    float reach = 0;
    Vector2 mn(1e9f), mx(-1e9f);
    for (size_t i : g) {
      reach = std::max(reach, glm::length(w[i] - c));
      mn = glm::min(mn, w[i]);
      mx = glm::max(mx, w[i]);
    }
    for (size_t i = 0; i < w.size(); ++i) {
      if (std::find(g.begin(), g.end(), i) != g.end()) continue;
      const Vector2 q = glm::clamp(w[i], mn, mx);
      // Room for this pen, the other walker's own pen and a walker's width between them.
      if (rect ? glm::length(w[i] - q) < 2 * margin + 0.5f : glm::length(w[i] - c) < reach + 2 * margin + 0.5f)
        return false;
    }
  }
  return true;
}

void PenFamilies(const WalkerLayout& l, bool quick, std::vector<StrokeCase>& out) {
  const auto& w = l.walkers;
  if (w.empty()) return;
  // Groupings: every walker alone, the walkers that stand near one another, all of them.
  std::vector<std::pair<std::string, std::vector<std::vector<size_t>>>> groupings;
  auto addGrouping = [&](const std::string& name, std::vector<std::vector<size_t>> g) {
    for (auto& [_, seen] : groupings)
      if (seen == g) return;
    groupings.emplace_back(name, std::move(g));
  };
  addGrouping("each", WalkerGroups(w, 0));
  addGrouping("groups", WalkerGroups(w, 4));
  addGrouping("all", WalkerGroups(w, 1e9f));
  const std::vector<float> margins = quick ? std::vector<float>{1.5f} : std::vector<float>{1.0f, 1.75f, 2.5f};
  for (bool rect : {false, true}) {
    const std::string family = rect ? "walkerRect" : "walkerLoop";
    const std::string shape = rect ? "rect " : "loop ";
    for (float m : margins) {
      // Each group on its own (a group met in several groupings once).
      std::vector<std::vector<size_t>> single;
      for (auto& [_, gs] : groupings)
        for (auto& g : gs)
          if (std::find(single.begin(), single.end(), g) == single.end()) single.push_back(g);
      for (auto& g : single)
        if (PensKeepClear(w, {g}, m, rect))
          out.push_back({family, shape + GroupName(g, w.size()) + FormatNumbers(" m%g", m),
                         OnGround(ChainedLoops(w, {g}, {0}, m, rect))});
      // Every group of a grouping in one stroke.
      for (auto& [name, gs] : groupings) {
        if (gs.size() < 2 || !PensKeepClear(w, gs, m, rect)) continue;
        std::vector<Vector2> at;
        for (auto& g : gs) at.push_back(Middle(w, g));
        for (auto& [oname, order] : Orders(at, quick))
          out.push_back({family, shape + name + " " + oname + FormatNumbers(" m%g", m),
                         OnGround(ChainedLoops(w, gs, order, m, rect))});
      }
    }
  }
}

// A piece in front of every walker, each alone when there is one walker, else all of them
// joined in one stroke in several orders.
void InFront(const WalkerLayout& l, bool quick, const std::string& family, const std::string& label,
             const std::function<Path(size_t)>& piece, std::vector<StrokeCase>& out) {
  std::vector<Path> pieces;
  std::vector<Vector2> at;
  for (size_t i = 0; i < l.walkers.size(); ++i) {
    pieces.push_back(piece(i));
    at.push_back(l.walkers[i]);
  }
  if (pieces.empty()) return;
  if (pieces.size() == 1) {
    out.push_back({family, label, OnGround(SamplePolyline(pieces[0]))});
    return;
  }
  for (auto& [oname, order] : Orders(at, quick))
    out.push_back({family, label + " " + oname, OnGround(Join(pieces, order))});
}

void FrontFamilies(const WalkerLayout& l, bool quick, std::vector<StrokeCase>& out) {
  const std::vector<float> ahead = quick ? std::vector<float>{1.5f} : std::vector<float>{1.0f, 1.5f, 2.5f};
  // Dashes across each walker's way, `d` in front of it.
  for (float d : ahead)
    for (float len : quick ? std::vector<float>{2.5f} : std::vector<float>{2.0f, 3.0f})
      InFront(l, quick, "dashes", FormatNumbers("dashes d%g l%g", d, len),
              [&](size_t i) {
                const OnPath p = Along(l, i, d);
                const Vector2 n = Perp(p.dir) * (len / 2);
                return Path{p.at - n, p.at + n};
              },
              out);
  // Arcs round each walker's start, across its way, `d` out.
  for (float d : ahead)
    for (float half : quick ? std::vector<float>{60.0f} : std::vector<float>{45.0f, 75.0f})
      InFront(l, quick, "arcs", FormatNumbers("arcs d%g a%.0f", d, half),
              [&](size_t i) {
                const OnPath p = Along(l, i, d);
                const Vector2 c = l.walkers[i], to = p.at - c;
                const float r = std::max(0.5f, glm::length(to)), a = std::atan2(to.y, to.x),
                            h = half * kPi / 180;
                return ArcPoints(c, r, a - h, a + h);
              },
              out);
  // Cups on each walker's way, open towards it: it walks in and stops at the bottom.
  for (float d : ahead)
    for (float r : quick ? std::vector<float>{1.25f} : std::vector<float>{1.0f, 1.5f})
      InFront(l, quick, "cups", FormatNumbers("cups d%g r%g", d, r),
              [&](size_t i) {
                const OnPath p = Along(l, i, d);
                const float a = std::atan2(p.dir.y, p.dir.x);
                Path arc = ArcPoints(p.at, r, a - kPi / 2, a + kPi / 2);
                // Arms back towards the walker, half a radius long.
                arc.insert(arc.begin(), arc.front() - p.dir * (r / 2));
                arc.push_back(arc.back() - p.dir * (r / 2));
                return arc;
              },
              out);
  // Cups round each vase with their closed side to the nearest walker.
  if (l.walkers.empty()) return;
  for (float r : quick ? std::vector<float>{2.0f} : std::vector<float>{1.5f, 2.5f}) {
    std::vector<Path> pieces;
    for (size_t t = 0; t < l.targets.size(); ++t) {
      const Vector2 v = l.targets[t];
      Vector2 near = l.walkers.front();
      for (const Vector2& w : l.walkers)
        if (glm::length(w - v) < glm::length(near - v)) near = w;
      const float a = std::atan2(near.y - v.y, near.x - v.x), h = 100 * kPi / 180;
      pieces.push_back(ArcPoints(v, r, a - h, a + h));
      out.push_back({"cups", "cup T" + std::to_string(t + 1) + FormatNumbers(" r%g", r), OnGround(SamplePolyline(pieces.back()))});
    }
    if (pieces.size() > 1)
      for (auto& [oname, order] : Orders(l.targets, quick))
        out.push_back({"cups", "cups every T " + oname + FormatNumbers(" r%g", r), OnGround(Join(pieces, order))});
  }
}

void SolutionParts(const WalkerLayout& l, bool quick, std::vector<StrokeCase>& out) {
  if (l.solution.size() < 2) return;
  const std::vector<Vector3> whole = OnGround(SamplePolyline(l.solution));
  std::vector<Vector3> backwards(whole.rbegin(), whole.rend());
  const float len = StrokeLength(whole);
  for (float f : quick ? std::vector<float>{0.6f, 0.8f} : std::vector<float>{0.5f, 0.6f, 0.7f, 0.8f, 0.9f}) {
    out.push_back({"solutionPart", FormatNumbers("solution first %.0f%%", f * 100), CutToLength(whole, f * len)});
    std::vector<Vector3> last = CutToLength(backwards, f * len);
    std::reverse(last.begin(), last.end());
    out.push_back({"solutionPart", FormatNumbers("solution last %.0f%%", f * 100), last});
  }
}

} // namespace

OnPath WalkerAhead(const WalkerLayout& l, size_t walker, float d) { return Along(l, walker, d); }

std::vector<Vector3> Shifted(const std::vector<Vector3>& solution, const SolutionShift& shift) {
  std::vector<Vector3> moved = solution;
  for (auto& p : moved) p += shift.by;
  return moved;
}

float StrokeLength(const std::vector<Vector3>& s) {
  float len = 0;
  for (size_t i = 1; i < s.size(); ++i) len += glm::length(s[i] - s[i - 1]);
  return len;
}

std::vector<Vector3> CutToLength(const std::vector<Vector3>& s, float length) {
  std::vector<Vector3> out;
  if (s.empty()) return out;
  out.push_back(s.front());
  float walked = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    const float seg = glm::length(s[i] - s[i - 1]);
    if (walked + seg >= length) {
      if (seg > 0 && length > walked) out.push_back(s[i - 1] + (s[i] - s[i - 1]) * ((length - walked) / seg));
      return out;
    }
    walked += seg;
    out.push_back(s[i]);
  }
  return out;
}

Path SmoothThrough(const Path& ctl) {
  if (ctl.size() < 2) return ctl;
  Path dense;
  for (size_t j = 0; j + 1 < ctl.size(); ++j) {
    const Vector2 p0 = ctl[j ? j - 1 : 0], p1 = ctl[j], p2 = ctl[j + 1], p3 = ctl[std::min(j + 2, ctl.size() - 1)];
    for (int s = 0; s < 16; ++s) {
      const float t = static_cast<float>(s) / 16.0f, t2 = t * t, t3 = t2 * t;
      dense.push_back(0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                              (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3));
    }
  }
  dense.push_back(ctl.back());
  return SamplePolyline(dense);
}

std::vector<std::vector<size_t>> WalkerGroups(const std::vector<Vector2>& w, float link) {
  // Single linkage: a walker joins the group of every walker closer than `link`.
  std::vector<size_t> group(w.size());
  for (size_t i = 0; i < w.size(); ++i) group[i] = i;
  std::function<size_t(size_t)> root = [&](size_t i) { return group[i] == i ? i : group[i] = root(group[i]); };
  for (size_t i = 0; i < w.size(); ++i)
    for (size_t j = i + 1; j < w.size(); ++j)
      if (glm::length(w[i] - w[j]) < link) group[root(j)] = root(i);
  std::map<size_t, std::vector<size_t>> byRoot;
  for (size_t i = 0; i < w.size(); ++i) byRoot[root(i)].push_back(i);
  std::vector<std::vector<size_t>> out;
  for (auto& [_, g] : byRoot) out.push_back(g);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<StrokeCase> WalkerStrokes(const WalkerLayout& layout, bool quick, std::map<std::string, int>* overBudget) {
  std::vector<StrokeCase> all;
  PenFamilies(layout, quick, all);
  FrontFamilies(layout, quick, all);
  SolutionParts(layout, quick, all);
  std::vector<StrokeCase> out;
  for (auto& s : all) {
    if (s.points.size() < 2) continue;
    if (layout.budget > 0 && StrokeLength(s.points) > layout.budget) {
      if (overBudget) ++(*overBudget)[s.family];
      continue;
    }
    out.push_back(std::move(s));
  }
  return out;
}

bool SurveyWalkers(int stage, WalkerLayout& l, std::string& error, const RateOptions& o) {
  l = WalkerLayout{};
  try {
    for (auto& p : LoadSolution(stage)) l.solution.emplace_back(p[0], p[2]);
  } catch (const std::exception&) {
    // No stored solution: no parts of it to try.
  }
  StageBoot boot(stage, o.seed, o.beforeLoad);
  if (!boot.ready()) {
    error = "stage" + std::to_string(stage) + " did not load" +
            (boot.firstError().empty() ? std::string() : ": " + boot.firstError());
    return false;
  }
  const Scene scene = boot.stageScene();
  std::vector<Ref<NavMeshAgent>> agents;
  for (auto& a : FindObjectsOfType<NavMeshAgent>())
    if (a->gameObject().scene() == scene) agents.push_back(a);
  for (auto& a : agents) {
    const Vector3 p = a->transform().position();
    l.walkers.emplace_back(p.x, p.z);
    l.paths.push_back({{p.x, p.z}});
  }
  for (auto& b : FindObjectsOfType<BreakableObject>()) {
    const Vector3 p = b->transform().position();
    l.targets.emplace_back(p.x, p.z);
  }
  if (Ref<WallBudget> b = WallBudget::Current()) l.budget = b->MaxLength;
  // The way each walker goes with nothing in it: a tap (no wall) and the walk traced until the
  // first vase breaks.
  const Vector3 tap = l.solution.empty() ? Vector3(0) : Vector3(l.solution.front().x, 0, l.solution.front().y);
  ScriptedPointerInput::Get().StrokeWorld(0, {tap}, 0, 1);
  Ref<GameManager> g = FindObjectOfType<GameManager>();
  const int frames = static_cast<int>(std::min(o.maxPlaySeconds, 20.0f) * 60);
  for (int f = 0; f < frames; ++f) {
    boot.engine().RunFrames(1);
    for (size_t i = 0; i < agents.size(); ++i) {
      if (!agents[i].isAlive()) continue;
      const Vector3 p = agents[i]->transform().position();
      if (glm::length(Vector2(p.x, p.z) - l.paths[i].back()) >= 0.1f) l.paths[i].emplace_back(p.x, p.z);
    }
    if (!g.isAlive() || g->StateType() == GameManager::State::Lose || g->StateType() == GameManager::State::Win)
      break;
  }
  return true;
}

} // namespace app
