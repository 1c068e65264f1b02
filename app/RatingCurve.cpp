#include "app/RatingCurve.hpp"

#include <cstdio>

namespace app {
namespace {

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

std::string Result(const nlohmann::json& entry, const char* key) {
  return entry.contains(key) && entry[key].is_string() ? entry[key].get<std::string>() : "missing";
}

} // namespace

std::vector<CurveBreak> CheckStageCurve(const nlohmann::json& e) {
  std::vector<CurveBreak> out;
  const int stage = e.value("stage", 0);
  auto add = [&](const char* rule, std::string detail) { out.push_back({stage, rule, std::move(detail)}); };
  if (std::string r = Result(e, "solution"); r != "Win") add("solution-wins", "the stored solution: " + r);
  if (std::string r = Result(e, "tap"); r != "Lose") add("tap-loses", "a tap: " + r);
  if (stage >= 4 && Wins(e, "line") > 0) add("no-line", WinsOf(e, "line", "straight lines"));
  if (stage >= 8 && Wins(e, "circle1") > 0) add("no-single-circle", WinsOf(e, "circle1", "circles around one target"));
  if (stage >= 8 && Wins(e, "zigzag") > 0) add("no-zigzag", WinsOf(e, "zigzag", "zig-zags"));
  if (stage >= 15) {
    std::string winning;
    if (e.contains("families"))
      for (auto& [name, f] : e["families"].items())
        if (name != "random" && f.value("wins", 0) > 0)
          winning += (winning.empty() ? "" : ", ") + name + " " + std::to_string(f.value("wins", 0));
    if (!winning.empty()) add("no-family", "winning strokes: " + winning);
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

std::vector<CurveBreak> CheckCurve(const nlohmann::json& doc) {
  std::vector<CurveBreak> out;
  if (!doc.contains("stages")) return out;
  for (auto& e : doc["stages"]) {
    auto b = CheckStageCurve(e);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

} // namespace app
