/*
 * Turns rating documents, JSON objects with an array of stage entries, into one merged document
 * and into readable text. The merge is keyed by stage number, and its result has the same shape
 * the formatter takes. The formatter first scans the whole document to settle its columns, then
 * writes a row per stage, and below the table the winners of a lone stage, the outcome of
 * CheckCurve and notes on single stages. Results a stage lacks are read through a default or a
 * contains check, so its row still fills the columns.
 */
#include "app/RatingReport.hpp"

#include <algorithm>
#include <cstdio>
#include <map>

#include "app/RatingCurve.hpp"
#include "app/RatingFamilies.hpp"
#include "app/RatingStrokes.hpp"

namespace app {

// Fields outside "stages" are merged key by key, the last document that has one deciding it. The
// map both drops repeated stages and puts the rest in ascending order, whatever order the
// documents came in. An entry without a number is filed under 0.
nlohmann::json MergeRatings(const std::vector<nlohmann::json>& docs) {
  std::map<int, nlohmann::json> byStage;
  nlohmann::json out = nlohmann::json::object();
  for (auto& d : docs) {
    for (auto& [k, v] : d.items())
      if (k != "stages") out[k] = v;
    if (d.contains("stages"))
      for (auto& e : d["stages"]) byStage[e.value("stage", 0)] = e;
  }
  // Set even when no document had stages, so that readers of a merged document always find an
  // array.
  out["stages"] = nlohmann::json::array();
  for (auto& [n, e] : byStage) out["stages"].push_back(e);
  return out;
}

std::string FormatRatingTable(const nlohmann::json& doc) {
  std::string s;
  char buf[256];
  // The families the document has (the walker-centred ones only when it played them).
  std::vector<std::string> fams;
  // A family of RatingFamilies() keeps its column even if nobody played it; another one needs at
  // least one stage that has it.
  for (auto& f : TableFamilies()) {
    bool any = false;
    if (doc.contains("stages"))
      for (auto& e : doc["stages"]) any = any || (e.contains("families") && e["families"].contains(f));
    if (any || std::find(RatingFamilies().begin(), RatingFamilies().end(), f) != RatingFamilies().end())
      fams.push_back(f);
  }
  bool searched = false;
  if (doc.contains("stages"))
    for (auto& e : doc["stages"]) searched = searched || e.contains("search");
  // The header and the rows must use the same width or the columns drift apart: "rect" gets 7,
  // "circleAll" its own 9.
  auto width = [](const std::string& f) { return static_cast<int>(std::max<size_t>(7, f.size())); };
  std::snprintf(buf, sizeof buf, "\n%-7s", "stage");
  s += buf;
  for (auto& f : fams) {
    std::snprintf(buf, sizeof buf, " %*s", width(f), f.c_str());
    s += buf;
  }
  s += "   random%  solution  shifted  tap";
  s += searched ? "   search  shortest\n" : "\n";
  // Past this point doc["stages"] is read without a check, and on a const document the key must
  // exist for that.
  if (!doc.contains("stages")) return s;
  for (auto& e : doc["stages"]) {
    std::snprintf(buf, sizeof buf, "%-7s",
                  (std::to_string(e.value("stage", 0)) + (e.value("breather", false) ? "b" : "")).c_str());
    s += buf;
    for (auto& f : fams) {
      std::string cell = "-";
      // Wins over tries, such as "3/24"; a family with no tries shows "-", so that it is not taken
      // for one that never won.
      if (e.contains("families") && e["families"].contains(f) && e["families"][f].value("tries", 0) > 0)
        cell = std::to_string(e["families"][f].value("wins", 0)) + "/" +
               std::to_string(e["families"][f].value("tries", 0));
      std::snprintf(buf, sizeof buf, " %*s", width(f), cell.c_str());
      s += buf;
    }
    // A stage whose random strokes were not played shows "-" and not 0.0%. The stored rate is a
    // fraction: 0.125 prints as "12.5%".
    const bool randomTried =
        e.contains("families") && e["families"].value("random", nlohmann::json::object()).value("tries", 0) > 0;
    const std::string rate = randomTried ? FormatNumbers("%.1f%%", 100.0 * e.value("randomRate", 0.0)) : "-";
    std::string shifted = "-";
    if (e.contains("solutionShifted")) {
      int wins = 0;
      for (auto& [k, v] : e["solutionShifted"].items()) wins += v == "Win";
      shifted = std::to_string(wins) + "/" + std::to_string(e["solutionShifted"].size());
    }
    std::snprintf(buf, sizeof buf, "   %7s  %-9s %-8s %s", rate.c_str(), e.value("solution", std::string("?")).c_str(),
                  shifted.c_str(), e.value("tap", std::string("?")).c_str());
    s += buf;
    if (searched) {
      // A missing or negative playsToFirstWin means no win was found. A first win at play 42 gives
      // "42" and its shortest length; none in 300 plays gives ">300" and "-", and a search cut by
      // time at 120 gives ">120t".
      std::string first = "-", shortest = "-";
      if (e.contains("search")) {
        const nlohmann::json& r = e["search"];
        const int p = r.value("playsToFirstWin", -1);
        first = p >= 0 ? std::to_string(p) : ">" + std::to_string(r.value("plays", 0));
        if (p >= 0) shortest = FormatNumbers("%.1f", r.value("shortestLength", 0.0));
        if (r.value("timeBound", false)) first += "t";
      }
      std::snprintf(buf, sizeof buf, "   %6s  %8s", first.c_str(), shortest.c_str());
      s += buf;
    }
    s += "\n";
  }
  s += "(b: a breather stage; shifted: the solution drawn 0.5 off along x and z; search: plays to the first win, "
       "\">N\": none in N plays, \"t\": cut by the time bound)\n";
  // One stage: what wins it, so that its designer sees which idea to close.
  if (doc["stages"].size() == 1 && doc["stages"][0].contains("families"))
    for (auto& f : fams) {
      const nlohmann::json& v = doc["stages"][0]["families"].value(f, nlohmann::json::object());
      if (v.value("wins", 0) == 0) continue;
      std::string names;
      for (auto& w : v["winners"]) names += (names.empty() ? "" : ", ") + w.get<std::string>();
      // The winners list may be shorter than the win count: 12 wins with 5 names end in "and 7
      // more".
      const int more = v.value("wins", 0) - static_cast<int>(v["winners"].size());
      s += "  " + f + " wins: " + names + (more > 0 ? " and " + std::to_string(more) + " more" : "") + "\n";
    }
  // The rules are checked on the whole document, not on the table's text, so a change of columns
  // does not alter the verdict.
  auto breaks = CheckCurve(doc);
  if (doc.contains("onlyFamilies"))
    s += "only the families " + doc["onlyFamilies"].dump() + " were played: the curve is checked on those\n";
  if (breaks.empty()) {
    // Of the stages rated: one stage rated says nothing of the others.
    s += doc["stages"].size() == 1
             ? "the difficulty curve holds on stage" + std::to_string(doc["stages"][0].value("stage", 0)) + "\n"
             : "the difficulty curve holds on every stage\n";
  } else {
    s += "difficulty curve broken:\n";
    for (auto& b : breaks) s += "  " + b.Key() + ": " + b.detail + "\n";
  }
  for (auto& e : doc["stages"]) {
    const std::string name = "  stage" + std::to_string(e.value("stage", 0));
    // Both counts are summed over the families of the stage, and a note is printed only for a
    // count that is not zero.
    int held = 0, over = 0;
    if (e.contains("families"))
      for (auto& [f, v] : e["families"].items()) {
        held += v.value("held", 0);
        over += v.value("overBudget", 0);
      }
    if (held)
      s += name + ": " + std::to_string(held) + " plays still going after " +
           FormatNumbers("%g", doc.value("maxPlaySeconds", 0.0)) + " s with nothing broken (counted as won)\n";
    if (over) s += name + ": " + std::to_string(over) + " walker-centred strokes longer than the budget (not played)\n";
    if (e.contains("board") && !e["board"].value("onScreen", true))
      s += name + ": the board reaches past the screen; strokes there are out of a finger's reach\n";
    if (e.contains("error"))
      s += "  stage" + std::to_string(e.value("stage", 0)) + ": " + e["error"].get<std::string>() + "\n";
    if (e.value("errorLines", 0) > 0)
      s += "  stage" + std::to_string(e.value("stage", 0)) + ": " + std::to_string(e.value("errorLines", 0)) +
           " error lines, the first: " + e.value("firstError", std::string()) + "\n";
  }
  return s;
}

} // namespace app
