/*
 * Plays sets of strokes on one stage after another and gathers the outcomes in a JSON document,
 * which is then printed, stored and checked. RunRating surveys a stage, plays the family strokes,
 * the stored solution with its shifted copies and a tap, adds the search if asked, and last
 * applies the curve rules to the finished entry. A stage that cannot be surveyed gets an entry
 * with an error, and the run goes on. RunRateCommand chooses between showing one stroke, merging
 * stored documents and a new run, and turns the document into an exit code.
 */
#include "app/Rating.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>

#include "app/Autoplay.hpp"
#include "app/RatingCurve.hpp"
#include "app/RatingFamilies.hpp"
#include "app/Runner.hpp"
#include "app/Search.hpp"
#include "app/StageInfo.hpp"
#include "engine/core/Assets.hpp"
#include "game/Stars.hpp"

using namespace eng;

namespace app {

namespace {

// Whether the stage's info file marks it as a breather (an easier stage between hard ones).
bool IsBreather(int stage, std::string& error) {
  const std::string rel = "scenes/stage" + std::to_string(stage) + ".info.json";
  std::ifstream in(Assets::PathOf(rel));
  // A stage without an info file is a normal case: it is no breather, and error stays empty.
  if (!in) return false;
  try {
    const nlohmann::json j = nlohmann::json::parse(in);
    if (!j.contains("breather")) return false;
    // Only a real boolean counts, so the string "true" is refused. The throw lands in the catch
    // below, which puts the file's path in front, as for a parse error.
    if (!j["breather"].is_boolean()) throw std::runtime_error("\"breather\" is not true or false");
    return j["breather"].get<bool>();
  } catch (const std::exception& ex) {
    error = rel + ": " + ex.what();
    return false;
  }
}

// An empty family list means no restriction, so every family is wanted.
bool Wanted(const RateOptions& o, const std::string& family) {
  return o.families.empty() || std::find(o.families.begin(), o.families.end(), family) != o.families.end();
}

} // namespace

// Folds the file's bytes into 64 bits by xor and multiply, so the order of the bytes matters as
// well as their values. A file that cannot be opened yields the start value in hex, not an error.
std::string StageFingerprint(int stage) {
  // Binary mode keeps line endings as they are stored, since a translated byte would change the
  // hash.
  std::ifstream in(Assets::PathOf("scenes/stage" + std::to_string(stage) + ".json"), std::ios::binary);
  uint64_t h = 1469598103934665603ull;
  char c = 0;
  while (in.get(c)) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}


nlohmann::json RunRating(const RateOptions& o) {
  ShareGeneratedTextures();
  // The build list as the project file gives it (no engine is running yet).
  const std::vector<int> stages = o.onlyStage ? std::vector<int>{o.onlyStage} : StagesInBuild();
  nlohmann::json doc = {
      {"seed", o.seed}, {"quick", o.quick}, {"maxPlaySeconds", o.maxPlaySeconds}, {"stages", nlohmann::json::array()}};
  // This key and the next appear only when the run was restricted, so a full run's document has
  // neither.
  if (!o.families.empty()) doc["onlyFamilies"] = o.families;
  if (!o.walkerFamilies) doc["walkerFamilies"] = false;
  for (int stage : stages) {
    nlohmann::json e = {{"stage", stage}};
    Board board;
    std::vector<Vector2> targets;
    WalkerLayout layout;
    std::string error;
    int errorLines = 0, plays = 0;
    std::string firstError;
    float shortestWin = 0; // a held play is no clear a player would see: it does not count
    // Adds up the error lines of the whole stage but keeps only the first message. A call with 0
    // lines changes nothing.
    auto note = [&](int lines, const std::string& first) {
      if (lines && firstError.empty()) firstError = first;
      errorLines += lines;
    };
    // Every play outside the search goes through here, so that plays, error lines and shortestWin
    // stay in step. A one-point stroke has no length to measure and is kept out of shortestWin.
    auto play = [&](const std::vector<Vector3>& stroke) {
      PlayResult r = PlayStage(stage, stroke, o);
      ++plays;
      note(r.errorLines, r.firstError);
      if (r.result == "Win" && !r.held && stroke.size() >= 2) {
        const float length = stars::PathLength(stroke);
        if (shortestWin == 0 || length < shortestWin) shortestWin = length;
      }
      return r;
    };
    // The walker survey runs only if the walker families or the search need it; otherwise layout
    // stays as constructed. Either survey failing leads to the error entry.
    if (!SurveyStage(stage, board, targets, error, o.beforeLoad) ||
        ((o.walkerFamilies || o.search) && !SurveyWalkers(stage, layout, error, o))) {
      e["error"] = error;
      e["solution"] = "NotLoaded";
      e["tap"] = "NotLoaded";
    } else {
      Board::Piece x = board.Extent();
      e["board"] = {{"xMin", x.xMin},
                    {"xMax", x.xMax},
                    {"zMin", x.zMin},
                    {"zMax", x.zMax},
                    {"pieces", board.pieces.size()},
                    {"onScreen", board.onScreen}};
      e["targets"] = nlohmann::json::array();
      for (auto& t : targets) e["targets"].push_back({t.x, t.y});
      e["walkers"] = nlohmann::json::array();
      for (auto& w : layout.walkers) e["walkers"].push_back({w.x, w.y});
      if (layout.budget > 0) e["budget"] = layout.budget;
      std::string breatherError;
      e["breather"] = IsBreather(stage, breatherError);
      // A bad info file counts as one error line; the stage is still rated, as no breather.
      note(breatherError.empty() ? 0 : 1, breatherError);
      e["fingerprint"] = StageFingerprint(stage);
      nlohmann::json families = nlohmann::json::object();
      // Each family starts with zero counts, so one that is never played still shows up. The loop
      // below reads the counts as integers, which throws for a family that is not listed here.
      for (auto& f : o.walkerFamilies ? TableFamilies() : RatingFamilies())
        families[f] = {{"wins", 0}, {"tries", 0}, {"held", 0}, {"winners", nlohmann::json::array()}};
      std::vector<StrokeCase> strokes = RatingStrokes(board, targets, o.seed, o.quick);
      std::map<std::string, int> overBudget;
      if (o.walkerFamilies) {
        std::vector<StrokeCase> w = WalkerStrokes(layout, o.quick, &overBudget);
        strokes.insert(strokes.end(), std::make_move_iterator(w.begin()), std::make_move_iterator(w.end()));
      }
      for (auto& [f, n] : overBudget)
        if (Wanted(o, f)) families[f]["overBudget"] = n;
      for (auto& s : strokes) {
        if (!Wanted(o, s.family)) continue;
        const PlayResult r = play(s.points);
        nlohmann::json& f = families[s.family];
        f["tries"] = f["tries"].get<int>() + 1;
        if (r.result == "Win") {
          f["wins"] = f["wins"].get<int>() + 1;
          // The names stop at 12 while the count goes on: 30 wins give wins 30 and 12 winners.
          if (f["winners"].size() < 12) f["winners"].push_back(s.name);
        }
        // Held is counted apart from the result, so a held win adds to both wins and held.
        if (r.held) {
          f["held"] = f["held"].get<int>() + 1;
          if (!f.contains("heldStrokes")) f["heldStrokes"] = nlohmann::json::array();
          if (f["heldStrokes"].size() < 12) f["heldStrokes"].push_back(s.name);
        }
      }
      e["families"] = families;
      const int rt = families["random"]["tries"].get<int>();
      // Reading wins as double keeps the division from truncating: 3 wins in 200 tries give 0.015.
      // No tries, as when the family is not wanted, give 0.
      e["randomRate"] = rt ? families["random"]["wins"].get<double>() / rt : 0.0;
      std::vector<Vector3> solution;
      try {
        for (auto& p : LoadSolution(stage)) solution.emplace_back(p[0], p[1], p[2]);
      } catch (const std::exception& ex) {
        // A solution that fails to load leaves the list empty, so the result is "Missing" and the
        // shifted plays are skipped.
        note(1, ex.what());
      }
      e["solution"] = solution.empty() ? "Missing" : play(solution).result;
      // The solution drawn half a unit off, each way along x and z: a finger is not exact.
      if (!solution.empty()) {
        nlohmann::json shifted = nlohmann::json::object();
        for (auto& sh : kSolutionShifts) shifted[sh.name] = play(Shifted(solution, sh)).result;
        e["solutionShifted"] = shifted;
      }
      // The tap: where the solution begins (the middle of the board without one).
      Vector3 at = solution.empty() ? Vector3((x.xMin + x.xMax) / 2, 0, (x.zMin + x.zMax) / 2) : solution.front();
      e["tap"] = play({at}).result;
      if (o.search) {
        SearchOptions so = o.searchOptions;
        // Gives each stage its own seed: 7 on stage 3 becomes 7 * 31 + 3 = 220. so is a copy, so
        // the change does not carry over to the next stage.
        so.seed = so.seed * 31u + static_cast<uint32_t>(stage);
        // The search calls PlayStage directly, not play, so its plays and errors are added from
        // the result below and its wins leave shortestWin alone.
        const SearchResult r = SearchStrokes(board, layout, so, o.maxPlaySeconds,
                                             [&](const std::vector<Vector3>& s) { return PlayStage(stage, s, o); });
        e["search"] = SearchJson(r, so);
        plays += r.plays;
        note(r.errorLines, r.firstError);
      }
    }
    if (shortestWin > 0) e["shortestWin"] = std::round(shortestWin * 100) / 100;
    e["plays"] = plays;
    e["errorLines"] = errorLines;
    if (!firstError.empty()) e["firstError"] = firstError;
    e["breaks"] = nlohmann::json::array();
    // The rules read the entry's families, solution and tap, so this must come after they are
    // filled in.
    for (auto& b : CheckStageCurve(e)) e["breaks"].push_back({{"rule", b.rule}, {"detail", b.detail}});
    if (o.progress) std::fprintf(stderr, "rate: stage%d: %d plays\n", stage, plays);
    doc["stages"].push_back(std::move(e));
  }
  return doc;
}

// A stroke to show takes precedence over merging, and merging over a new run. The table, the
// output file and the info files are then made from the same document, whichever way it came
// about.
int RunRateCommand(const RateOptions& o, const std::vector<std::string>& merge, const std::string& show) {
  RegisterAllTypes();
  if (!show.empty()) {
    // One stroke's points, as tools/stage_probe takes them ("x,z x,z ..."), to look at or replay.
    Board board;
    std::vector<Vector2> targets;
    std::string error;
    if (!SurveyStage(o.onlyStage, board, targets, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    // The strokes are built with the run's own seed and quick setting, so a name from a rating is
    // looked up among strokes made from the same inputs.
    std::vector<StrokeCase> strokes = RatingStrokes(board, targets, o.seed, o.quick);
    WalkerLayout layout;
    // If the walker survey fails, the strokes made above can still be shown.
    if (SurveyWalkers(o.onlyStage, layout, error, o))
      for (auto& w : WalkerStrokes(layout, o.quick)) strokes.push_back(std::move(w));
    for (auto& s : strokes)
      if (s.name == show) {
        for (auto& p : s.points) std::printf("%.3f,%.3f ", p.x, p.z);
        std::printf("\n");
        return 0;
      }
    std::fprintf(stderr, "stage%d has no stroke named \"%s\"\n", o.onlyStage, show.c_str());
    return 1;
  }
  nlohmann::json doc;
  // Merging plays nothing. One file that cannot be read or parsed ends the command before any
  // output is made.
  if (!merge.empty()) {
    std::vector<nlohmann::json> docs;
    for (auto& f : merge) {
      std::ifstream in(f);
      if (!in) {
        std::fprintf(stderr, "--rate --merge: cannot read %s\n", f.c_str());
        return 1;
      }
      try {
        docs.push_back(nlohmann::json::parse(in));
      } catch (const std::exception& ex) {
        std::fprintf(stderr, "--rate --merge: %s: %s\n", f.c_str(), ex.what());
        return 1;
      }
    }
    doc = MergeRatings(docs);
  } else {
    doc = RunRating(o);
  }
  if (o.printTable) std::fputs(FormatRatingTable(doc).c_str(), stdout);
  if (!o.outFile.empty()) {
    std::ofstream out(o.outFile);
    out << doc.dump(1) << "\n";
    // Testing after the write also catches a file that could not be opened, because the stream
    // stays failed.
    if (!out) {
      std::fprintf(stderr, "--rate: cannot write %s\n", o.outFile.c_str());
      return 1;
    }
  }
  if (o.writeShortest)
    for (auto& e : doc["stages"]) {
      const int stage = e.value("stage", 0);
      const float shortest = ShortestWinOf(e);
      if (shortest <= 0) {
        std::printf("stage%d: no win found; its info file is left as it is\n", stage);
        continue;
      }
      std::string error;
      // A failure stops here, but the info files of earlier stages have already been written.
      if (!WriteShortestWin(stage, shortest, &error)) {
        std::fprintf(stderr, "--write-shortest: %s\n", error.c_str());
        return 1;
      }
      std::printf("stage%d: shortestWin %.2f written to %s\n", stage, shortest,
                  Assets::PathOf("scenes/stage" + std::to_string(stage) + ".info.json").c_str());
    }
  // An empty stage list or a single entry with an error gives 1, before the curve is looked at.
  // Error lines counted during plays do not affect the exit code.
  bool loaded = !doc["stages"].empty();
  for (auto& e : doc["stages"]) loaded = loaded && !e.contains("error");
  if (!loaded) return 1;
  return CheckCurve(doc).empty() ? 0 : 3;
}

} // namespace app
