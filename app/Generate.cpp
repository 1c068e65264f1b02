/*
 * Turns a seed into a stage layout by drawing whole layouts at random until one keeps the
 * placement rules. GenerateLayout chooses the elements from ElementOrder(), fills a Layout step by
 * step, each step fitted around what the earlier ones placed, and lets LayoutProblems judge the
 * result. Its random values come from one generator, so adding, dropping or moving a draw changes
 * the layouts that existing seeds give. StageName uses a generator of its own and StageIdea uses
 * none, so neither disturbs a layout.
 */
#include "app/Generate.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <random>
#include <stdexcept>
#include <tuple>

#include "app/RatingStrokes.hpp"
#include "app/Runner.hpp"
#include "app/StageScene.hpp"
#include "engine/core/Assets.hpp"

using namespace eng;

namespace app {
namespace {

using ojson = nlohmann::ordered_json;

// Half of it, 0.6, is the radius the distance checks below work with.
constexpr float kVaseSize = 1.2f;     // a vase's footprint, x and z
constexpr float kWalkerRadius = 0.5f; // its capsule
constexpr float kEdgeMargin = 0.3f;   // what stays clear along the board's edge

// Keeps layout numbers to one decimal: 3.14159 becomes 31.4159, then 31, then 3.1. Positions are
// rounded before they are tested, so the checks see the values that are stored.
float Round1(float v) { return std::round(v * 10) / 10; }

// The distance from a point to a box (0 inside it).
float ToBox(Vector2 p, const Layout::Box& b) {
  // `at` is the box's centre and `size` its full extent; a Vector2's y stands for the board's z.
  // For a 4 x 2 box at the origin and the point (5, 1), dx is 5 - 2 = 3 and dz is 1 - 1 = 0, so
  // the distance is 3.
  const float dx = std::max(std::abs(p.x - b.at.x) - b.size.x / 2, 0.0f);
  const float dz = std::max(std::abs(p.y - b.at.y) - b.size.y / 2, 0.0f);
  return std::sqrt(dx * dx + dz * dz);
}

// The distance from a point to the segment a-b: the point is projected onto the line and t clamped
// to the two ends. A standing vase has a track of length zero, where the division would be 0 / 0;
// t = 0 then gives the distance to `a`.
float ToSegment(Vector2 p, Vector2 a, Vector2 b) {
  const Vector2 d = b - a;
  const float l = glm::dot(d, d);
  const float t = l == 0 ? 0 : std::clamp(glm::dot(p - a, d) / l, 0.0f, 1.0f);
  return glm::length(p - (a + d * t));
}

// Whether a point lies at least `margin` inside the board. With a vase's 0.6 that allows x from
// -5.4 to 5.4 and z from -9.4 to 11.4.
bool OnBoard(Vector2 p, float margin) {
  return std::abs(p.x) <= kBoardHalfWidth - margin && p.y >= kBoardZMin + margin && p.y <= kBoardZMax - margin;
}

// The box and the board both lie along the axes, so two opposite corners on the board mean that
// all of the box is.
bool BoxOnBoard(const Layout::Box& b) {
  return OnBoard(b.at + b.size / 2.0f, 0) && OnBoard(b.at - b.size / 2.0f, 0);
}

// Which elements a hand-made stage file uses.
std::vector<std::string> ElementsOfScene(const nlohmann::json& scene) {
  Layout l;
  try {
    l = LayoutOfScene(scene);
  } catch (const std::exception&) {
    // A scene that cannot be turned into a layout adds no elements, so one such file does not stop
    // ElementOrder() from being built.
    return {};
  }
  return l.Elements();
}

} // namespace

// Layout::Elements() pairs its flags with these names by index, so a change of order or a new name
// must be made in both places.
const std::vector<std::string>& ElementNames() {
  static const std::vector<std::string> n{"walker", "aroundWalker", "water", "movingVase", "gate", "block"};
  return n;
}

// Built on the first call and kept, so later changes to the assets are not seen. "walker" is put
// in by hand so that it has index 0, which GenerateLayout treats as the element that is there
// anyway.
const std::vector<std::string>& ElementOrder() {
  static const std::vector<std::string> order = [] {
    std::vector<std::string> out{"walker"};
    for (int stage : StagesInBuild()) {
      std::ifstream in(Assets::PathOf("scenes/stage" + std::to_string(stage) + ".json"));
      if (!in) continue;
      for (auto& e : ElementsOfScene(nlohmann::json::parse(in, nullptr, false)))
        if (std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
    }
    // Adding the unused elements makes the order complete, so each name GenerateLayout looks up is
    // found.
    for (auto& e : ElementNames())
      if (std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
    return out;
  }();
  return order;
}

std::vector<std::string> Layout::Elements() const {
  std::vector<std::string> out;
  const bool plain = std::any_of(walkers.begin(), walkers.end(), [](const Walker& w) { return !w.around; });
  const bool around = std::any_of(walkers.begin(), walkers.end(), [](const Walker& w) { return w.around; });
  const bool moving = std::any_of(vases.begin(), vases.end(), [](const Vase& v) { return glm::length(v.move) > 0; });
  // Entry i answers for ElementNames()[i]. A layout with both kinds of walker reports "walker" and
  // "aroundWalker".
  const bool has[] = {plain, around, !water.empty(), moving, !gates.empty(), !blocks.empty()};
  for (size_t i = 0; i < ElementNames().size(); ++i)
    if (has[i]) out.push_back(ElementNames()[i]);
  return out;
}

// Collects each broken rule instead of stopping at the first. Its clearances are smaller than
// those GenerateLayout places with (a walker needs 0.3 to a box here, 0.6 there). Boxes are not
// compared with one another here; clearOf does that while placing them.
std::vector<std::string> LayoutProblems(const Layout& l) {
  std::vector<std::string> out;
  auto at = [](Vector2 p) { return "(" + FormatNumbers("%g", p.x) + ", " + FormatNumbers("%g", p.y) + ")"; };
  if (l.walkers.empty()) out.push_back("no walker");
  if (l.vases.empty()) out.push_back("no vase");
  std::vector<std::pair<std::string, const Layout::Box*>> boxes;
  for (auto& b : l.blocks) boxes.emplace_back("block", &b);
  for (auto& b : l.gates) boxes.emplace_back("gate", &b);
  for (auto& b : l.water) boxes.emplace_back("water", &b);
  for (auto& [what, b] : boxes)
    if (!BoxOnBoard(*b)) out.push_back(what + " at " + at(b->at) + " reaches off the board");
  for (size_t i = 0; i < l.vases.size(); ++i) {
    const Layout::Vase& v = l.vases[i];
    // The board is convex, so a track whose two ends are on it stays on it in between.
    for (Vector2 p : {v.at, v.at + v.move})
      if (!OnBoard(p, kVaseSize / 2)) out.push_back("vase at " + at(v.at) + " stands or moves off the board");
    for (auto& [what, b] : boxes)
      if (ToBox(v.at, *b) < kVaseSize / 2 + 0.2f) out.push_back("vase at " + at(v.at) + " is against a " + what);
    for (size_t j = i + 1; j < l.vases.size(); ++j)
      if (glm::length(v.at - l.vases[j].at) < kVaseSize + 0.4f)
        out.push_back("vases at " + at(v.at) + " and " + at(l.vases[j].at) + " touch");
  }
  for (size_t i = 0; i < l.walkers.size(); ++i) {
    const Vector2 p = l.walkers[i].at;
    if (!OnBoard(p, kWalkerRadius + kEdgeMargin)) out.push_back("walker at " + at(p) + " is off the board");
    for (auto& [what, b] : boxes)
      if (ToBox(p, *b) < kWalkerRadius + 0.3f) out.push_back("walker at " + at(p) + " starts against a " + what);
    // Measured to the whole track, with a full vase size allowed for: 0.5 + 1.2 + 0.3 = 2 units
    // from the walker's centre.
    for (auto& v : l.vases)
      if (ToSegment(p, v.at, v.at + v.move) < kWalkerRadius + kVaseSize + 0.3f)
        out.push_back("walker at " + at(p) + " starts against a vase or its track");
    for (size_t j = i + 1; j < l.walkers.size(); ++j)
      if (glm::length(p - l.walkers[j].at) < 2 * kWalkerRadius + 0.2f)
        out.push_back("walkers at " + at(p) + " and " + at(l.walkers[j].at) + " touch");
    // Written as a negation so that a speed that is not a number is reported too.
    if (!(l.walkers[i].speed > 6)) out.push_back("walker at " + at(p) + " walks no faster than 6");
  }
  return out;
}

Layout GenerateLayout(uint32_t seed, int newest) {
  // The product wraps at 32 bits; since the multiplier is odd, different seeds still start the
  // generator from different values.
  std::mt19937 rng(seed * 2654435761u ^ 0x9e3779b9u);
  auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  auto whole = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
  const std::vector<std::string>& order = ElementOrder();
  // An index outside the order, such as the default -1, is replaced by a draw. That draw happens
  // only then, so passing the same index explicitly gives another layout for the same seed.
  if (newest < 0 || newest >= static_cast<int>(order.size())) newest = whole(0, static_cast<int>(order.size()) - 1);
  // The newest element always, each one taught before it half the time.
  auto uses = [&](const std::string& e) {
    // With newest = 2, element 2 is used, element 1 depends on a coin, and element 3 is left out.
    // Index 0 is excluded from the coin because walkers are placed in any case.
    const int k = static_cast<int>(std::find(order.begin(), order.end(), e) - order.begin());
    return k == newest || (k < newest && k > 0 && whole(0, 1) == 1);
  };
  // Decided once, before the attempts, so a retry aims for the same elements and cannot drop one
  // that is hard to place.
  const bool blocks = uses("block"), water = uses("water"), gate = uses("gate"), around = uses("aroundWalker"),
             moving = uses("movingVase");
  // Each attempt starts from an empty layout but goes on with the same generator, so it differs
  // from the one before.
  for (int attempt = 0;; ++attempt) {
    Layout l;
    // Walkers in one to three groups about the middle, a little apart within a group.
    const int walkers = whole(2, 6), groups = std::min(walkers, whole(1, 3));
    std::vector<Vector2> centres;
    for (int g = 0; g < groups; ++g) centres.emplace_back(uni(-3, 3), uni(-4.5f, 6.5f));
    // `i` advances only when a walker is placed, and `tries` bounds the loop when there is no
    // room. The remainder deals the walkers to the groups in turn.
    for (int i = 0, tries = 0; i < walkers && tries < 200; ++tries) {
      const Vector2 c = centres[static_cast<size_t>(i % groups)];
      const float a = uni(0, 6.2832f), r = uni(0, 1.8f);
      // Speeds from 7 to 13 satisfy the rule of more than 6. When the stage has walkers that go
      // around, three in four do.
      Layout::Walker w{{Round1(c.x + r * std::cos(a)), Round1(c.y + r * std::sin(a))}, static_cast<float>(whole(7, 13)),
                       around && whole(0, 3) > 0};
      if (!OnBoard(w.at, kWalkerRadius + kEdgeMargin)) continue;
      if (std::any_of(l.walkers.begin(), l.walkers.end(), [&](auto& o) { return glm::length(o.at - w.at) < 1.3f; }))
        continue;
      l.walkers.push_back(w);
      ++i;
    }
    // The draws may have made every walker plain, so the first one is switched to keep the
    // promised element.
    if (around && !l.walkers.empty() &&
        std::none_of(l.walkers.begin(), l.walkers.end(), [](auto& w) { return w.around; }))
      l.walkers.front().around = true;
    // Vases on every side of the walkers (no half of the board without one, so that no straight
    // line crosses every walker's way), a few steps from every walker and apart.
    Vector2 middle(0);
    for (auto& w : l.walkers) middle += w.at;
    if (!l.walkers.empty()) middle /= static_cast<float>(l.walkers.size());
    const int vases = whole(3, 5);
    const float turn = uni(0, 6.2832f);
    for (int i = 0, tries = 0; i < vases && tries < 400; ++tries) {
      // Vase i keeps to its own sector through its retries. With four vases the sectors lie a
      // quarter turn apart, each angle off by at most 0.4 radians.
      const float a = turn + 6.2832f * static_cast<float>(i) / static_cast<float>(vases) + uni(-0.4f, 0.4f);
      const float r = uni(3.5f, 8);
      Vector2 p(middle.x + r * std::cos(a), middle.y + r * std::sin(a));
      // The limits leave a vase's half size, 0.6, and 0.1 more to the board's edge.
      p = Vector2(Round1(std::clamp(p.x, -5.3f, 5.3f)), Round1(std::clamp(p.y, -9.3f, 11.3f)));
      if (std::any_of(l.walkers.begin(), l.walkers.end(), [&](auto& w) { return glm::length(w.at - p) < 3.2f; }) ||
          std::any_of(l.vases.begin(), l.vases.end(), [&](auto& v) { return glm::length(v.at - p) < 2.2f; }))
        continue;
      l.vases.push_back({p, Vector2(0), 0});
      ++i;
    }
    if (moving && !l.vases.empty()) {
      // Goes through the vases in turn and gives a track to the first that fits, so at most one
      // vase moves.
      for (int tries = 0; tries < 100; ++tries) {
        Layout::Vase& v = l.vases[static_cast<size_t>(tries) % l.vases.size()];
        const float a = uni(0, 6.2832f), len = uni(3, 7);
        const Vector2 move(Round1(len * std::sin(a)), Round1(len * std::cos(a)));
        if (!OnBoard(v.at + move, kVaseSize / 2)) continue;
        if (std::any_of(l.walkers.begin(), l.walkers.end(),
                        [&](auto& w) { return ToSegment(w.at, v.at, v.at + move) < 2.5f; }))
          continue;
        v.move = move;
        v.speed = Round1(uni(1, 2));
        break;
      }
    }
    auto clearOf = [&](const Layout::Box& b) {
      if (!BoxOnBoard(b)) return false;
      for (auto& w : l.walkers)
        if (ToBox(w.at, b) < kWalkerRadius + 0.6f) return false;
      for (auto& v : l.vases)
        if (ToBox(v.at, b) < kVaseSize / 2 + 0.5f || (glm::length(v.move) > 0 && ToBox(v.at + v.move, b) < 1.5f))
          return false;
      // Compares the circles around the boxes, which may refuse two that do not overlap but
      // accepts none that do. A 4 x 0.8 box and a 2 x 1 box need about 2.04 + 1.12 = 3.16 between
      // their centres.
      for (auto* list : {&l.blocks, &l.gates, &l.water})
        for (auto& o : *list)
          if (glm::length(o.at - b.at) < (glm::length(o.size) + glm::length(b.size)) / 2) return false;
      return true;
    };
    // Comes before the blocks and water because a gate has to stand on a walker's way, while those
    // can go wherever clearOf finds room.
    if (gate && !l.walkers.empty() && !l.vases.empty()) {
      // Across the way from a walker to its nearest vase, opening a little after the lift.
      for (int tries = 0; tries < 60; ++tries) {
        const Layout::Walker& w = l.walkers[static_cast<size_t>(tries) % l.walkers.size()];
        const Layout::Vase* near = &l.vases.front();
        for (auto& v : l.vases)
          if (glm::length(v.at - w.at) < glm::length(near->at - w.at)) near = &v;
        // Vases were placed at least 3.2 from each walker, so this vector is never zero and a gate
        // at most 2.6 along it lies short of the vase.
        const Vector2 d = glm::normalize(near->at - w.at);
        const float along = uni(1.6f, 2.6f), width = Round1(uni(2.4f, 4));
        const Vector2 c = w.at + d * along;
        // The long side goes across the main direction of travel: for d = (0.3, 0.95) the gate is
        // wide in x and 0.8 deep in z.
        const bool acrossX = std::abs(d.y) >= std::abs(d.x);
        Layout::Box g{{Round1(c.x), Round1(c.y)}, acrossX ? Vector2(width, 0.8f) : Vector2(0.8f, width),
                      Round1(uni(1.5f, 3.5f))};
        if (clearOf(g)) {
          l.gates.push_back(g);
          break;
        }
      }
    }
    // Blocks are long and thin, water is smaller and rounder in its proportions; a coin decides
    // which side lies along x.
    for (auto [use, list, big] : {std::tuple{blocks, &l.blocks, true}, std::tuple{water, &l.water, false}}) {
      if (!use) continue;
      const int n = whole(1, 2);
      for (int i = 0, tries = 0; i < n && tries < 200; ++tries) {
        const float a = Round1(big ? uni(2, 6) : uni(1, 4)), b = Round1(big ? uni(1, 1.5f) : uni(0.8f, 2.5f));
        Layout::Box box{{Round1(uni(-5, 5)), Round1(uni(-9, 11))}, whole(0, 1) ? Vector2(a, b) : Vector2(b, a), 0};
        if (!clearOf(box)) continue;
        list->push_back(box);
        ++i;
      }
    }
    const bool moves = std::any_of(l.vases.begin(), l.vases.end(), [](auto& v) { return glm::length(v.move) > 0; });
    // Each placing loop can run out of tries, so what was asked for is counted again here.
    const bool complete = static_cast<int>(l.walkers.size()) == walkers && static_cast<int>(l.vases.size()) == vases &&
                          (!gate || !l.gates.empty()) && (!blocks || !l.blocks.empty()) &&
                          (!water || !l.water.empty()) && (!moving || moves);
    // From attempt 51 on the layout is returned as it is, so a caller must not assume that it is
    // complete or keeps the rules.
    if ((complete && LayoutProblems(l).empty()) || attempt > 50) return l;
  }
}

// The remainder 16 is the length of both lists and must change with them. The 256 combinations are
// shared among all seeds, so names repeat; the longest, such as "Crooked Corner", has 14
// characters.
std::string StageName(uint32_t seed) {
  static const char* first[] = {"Quiet", "Far", "Narrow", "Wide", "Late", "Early", "Broken", "Twin", "Long",
                                "Round", "Still", "Hidden", "Crooked", "Open", "Last", "Small"};
  static const char* second[] = {"Pen", "Ring", "Fence", "Yard", "Gap", "Turn", "Field", "Path", "Bend",
                                 "Corner", "Road", "Hedge", "Court", "Square", "Line", "Wall"};
  std::mt19937 rng(seed ^ 0x51a7e5u);
  const auto a = rng() % 16, b = rng() % 16;
  return std::string(first[a]) + " " + second[b];
}

// The budget must be set before this is called, since GenerateLayout leaves it at 0 and the text
// quotes it.
std::string StageIdea(const Layout& l) {
  auto count = [](size_t n, const std::string& one, const std::string& many) {
    static const char* words[] = {"no", "one", "two", "three", "four", "five", "six", "seven", "eight"};
    // The temporary text of a number above eight lives until the end of this expression, by which
    // time it has been copied into the string.
    return std::string(n < 9 ? words[n] : std::to_string(n).c_str()) + " " + (n == 1 ? one : many);
  };
  size_t around = 0, moving = 0;
  for (auto& w : l.walkers) around += w.around;
  for (auto& v : l.vases) moving += glm::length(v.move) > 0;
  std::string s = count(l.walkers.size(), "walker", "walkers");
  if (around) s += " (" + std::to_string(around) + " going around walls)";
  s += ", " + count(l.vases.size(), "vase", "vases");
  if (moving) s += " (" + std::to_string(moving) + " moving)";
  if (!l.blocks.empty()) s += ", " + count(l.blocks.size(), "block", "blocks");
  if (!l.water.empty()) s += ", " + count(l.water.size(), "pond", "ponds");
  if (!l.gates.empty()) s += ", " + count(l.gates.size(), "gate", "gates");
  s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s + ": one wall of " + FormatNumbers("%.1f", l.budget) + " units for all of them.";
}

} // namespace app
