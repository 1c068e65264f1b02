/*
 * Checks a rating document against the difficulty rules and returns one record per break, so an
 * empty list means that the curve holds. CheckStageCurve judges one entry by itself,
 * CheckCurveAcrossStages compares entries with each other, and CheckCurve joins the two. They read
 * only the JSON, so a stored document can be checked without playing.
 */
#include "app/RatingCurve.hpp"

#include <algorithm>
#include <cstdio>

#include "app/Search.hpp"

namespace app {
namespace {

// A missing family or count reads as 0 wins, so a family that was not played breaks no rule.
int Wins(const nlohmann::json& entry, const std::string& family) {
  const nlohmann::json* f = nullptr;
  if (entry.contains("families") && entry["families"].contains(family)) f = &entry["families"][family];
  return f && f->contains("wins") ? (*f)["wins"].get<int>() : 0;
}

int Tries(const nlohmann::json& entry, const std::string& family) {
  if (!entry.contains("families") || !entry["families"].contains(family)) return 0;
  const nlohmann::json& f = entry["families"][family];
  return f.contains("tries") ? f["tries"].get<int>() : 0;
}

std::string WinsOf(const nlohmann::json& entry, const std::string& family, const char* what) {
  return std::to_string(Wins(entry, family)) + " of " + std::to_string(Tries(entry, family)) + " " + what + " win";
}

// A missing or non-string result becomes "missing", which is neither "Win" nor "Lose" and so
// breaks the rules that ask for one.
std::string Result(const nlohmann::json& entry, const char* key) {
  return entry.contains(key) && entry[key].is_string() ? entry[key].get<std::string>() : "missing";
}

} // namespace

// The rules are independent, so one fault can be listed twice: a winning line on stage 9 breaks
// both no-line and, unless it is a breather, no-family. An entry without a number counts as stage
// 0 and meets only the rules that have no stage limit.
std::vector<CurveBreak> CheckStageCurve(const nlohmann::json& e) {
  std::vector<CurveBreak> out;
  const int stage = e.value("stage", 0);
  auto add = [&](const char* rule, std::string detail) { out.push_back({stage, rule, std::move(detail)}); };
  if (std::string r = Result(e, "solution"); r != "Win") add("solution-wins", "the stored solution: " + r);
  if (std::string r = Result(e, "tap"); r != "Lose") add("tap-loses", "a tap: " + r);
  if (stage >= 4 && Wins(e, "line") > 0) add("no-line", WinsOf(e, "line", "straight lines"));
  if (stage >= 8 && Wins(e, "circle1") > 0) add("no-single-circle", WinsOf(e, "circle1", "circles around one target"));
  if (stage >= 8 && Wins(e, "zigzag") > 0) add("no-zigzag", WinsOf(e, "zigzag", "zig-zags"));
  // Absent when there was no solution to shift, which solution-wins already reports.
  if (e.contains("solutionShifted")) {
    std::string lost;
    for (auto& [by, r] : e["solutionShifted"].items())
      if (r != "Win") lost += (lost.empty() ? "" : ", ") + by + " " + (r.is_string() ? r.get<std::string>() : "?");
    if (!lost.empty()) add("solution-shifted-wins", "the solution shifted by 0.5: " + lost);
  }
  // Random strokes are left out because they have their own limit below.
  if (stage >= 8 && !e.value("breather", false)) {
    std::string winning;
    if (e.contains("families"))
      for (auto& [name, f] : e["families"].items())
        if (name != "random" && f.value("wins", 0) > 0)
          winning += (winning.empty() ? "" : ", ") + name + " " + std::to_string(f.value("wins", 0));
    if (!winning.empty()) add("no-family", "winning strokes: " + winning);
  }
  if (stage >= 15) {
    const int tries = Tries(e, "random"), wins = Wins(e, "random");
    // Fewer than 1 %: wins * 100 < tries, exact in integers.
    if (wins * 100 >= tries && wins > 0) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "%d of %d random strokes win (%.1f %%)", wins, tries,
                    tries ? 100.0 * wins / tries : 0.0);
      add("random-under-1%", buf);
    }
  }
  return out;
}

std::vector<CurveBreak> CheckCurveAcrossStages(const nlohmann::json& doc) {
  std::vector<CurveBreak> out;
  if (!doc.contains("stages")) return out;
  std::vector<const nlohmann::json*> stages;
  for (auto& e : doc["stages"]) stages.push_back(&e);
  // The comparisons below need ascending stage numbers, which the document may not have. Sorting
  // pointers leaves it untouched.
  std::stable_sort(stages.begin(), stages.end(),
                   [](auto* a, auto* b) { return a->value("stage", 0) < b->value("stage", 0); });
  // Breathers: at most one in any five stages in a row.
  int lastBreather = 0;
  for (size_t i = 0; i < stages.size(); ++i) {
    if (!stages[i]->value("breather", false)) continue;
    const int n = stages[i]->value("stage", 0);
    // Breathers on stages 10 and 14 are 4 apart and break the rule; 10 and 15 pass. The later
    // stage is the one reported.
    if (lastBreather && n - lastBreather < 5)
      out.push_back({n, "breathers-one-in-five",
                     "a breather " + std::to_string(n - lastBreather) + " stages after stage" + std::to_string(lastBreather)});
    lastBreather = n;
  }
  // The search's plays to its first win, from stage 15 on (breathers aside), in blocks of five
  // stages in a row: no block's median below the one before.
  std::vector<std::pair<int, int>> measured; // stage, plays
  for (auto* e : stages) {
    const int d = SearchDifficulty(*e);
    if (e->value("stage", 0) >= 15 && !e->value("breather", false) && d >= 0) measured.emplace_back(e->value("stage", 0), d);
  }
  double previous = -1;
  int previousFrom = 0;
  // Blocks count measured stages, not stage numbers: seven of them make a block of five and one of
  // two.
  for (size_t b = 0; b < measured.size(); b += 5) {
    std::vector<int> block;
    for (size_t i = b; i < std::min(measured.size(), b + 5); ++i) block.push_back(measured[i].second);
    std::sort(block.begin(), block.end());
    // An even block takes the mean of its middle two, and 2.0 keeps the half: 3 and 4 give 3.5.
    const double median =
        block.size() % 2 ? block[block.size() / 2] : (block[block.size() / 2 - 1] + block[block.size() / 2]) / 2.0;
    if (previous >= 0 && median < previous) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "the search needs %g plays (median) from stage%d on, %g from stage%d on", median,
                    measured[b].first, previous, previousFrom);
      out.push_back({measured[b].first, "search-rises", buf});
    }
    // Each block is compared with the one just before it, even if that one fell: medians 10, 6, 8
    // give one break.
    previous = median;
    previousFrom = measured[b].first;
  }
  return out;
}

// Works the breaks out anew and ignores any "breaks" stored in the entries. Those of single stages
// come first, in document order.
std::vector<CurveBreak> CheckCurve(const nlohmann::json& doc) {
  std::vector<CurveBreak> out;
  if (!doc.contains("stages")) return out;
  for (auto& e : doc["stages"]) {
    auto b = CheckStageCurve(e);
    out.insert(out.end(), b.begin(), b.end());
  }
  auto across = CheckCurveAcrossStages(doc);
  out.insert(out.end(), across.begin(), across.end());
  return out;
}

} // namespace app
