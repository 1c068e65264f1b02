/*
 * Runs a candidate through a chain of checks in which a failed check throws Rejected, and Certify
 * turns that throw into the reason and detail of its result. The plays go through one Bench, which
 * holds the scene in force and counts into the result. A scene has to be set before the first play
 * and again after each change of budget. The command at the end makes one layout per seed,
 * certifies it and writes the outcome to files.
 */
#include "app/Certify.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>

#include "app/RatingFamilies.hpp"
#include "app/Runner.hpp"
#include "app/Search.hpp"
#include "engine/core/Engine.hpp"

using namespace eng;

namespace app {
namespace {

// Thrown by a check that fails: the reason and what failed.
struct Rejected {
  // `reason` has to be spelled as in RejectReasons(): the closing summary walks that list, so a
  // count under another word would not be printed.
  std::string reason, detail;
};

// The hook holds its own copy of the text, because it runs when a play loads its stage, long after
// a caller's temporary string is gone.
RateOptions SceneOptions(const std::string& text, int stage, uint32_t seed) {
  RateOptions o;
  o.seed = seed;
  o.maxPlaySeconds = 15; // the survival clock (12 s) decides first
  o.beforeLoad = [stage, text] { Engine::Get().AddInlineScene("stage" + std::to_string(stage), text); };
  return o;
}

// Thousandths in x and z, y set to 0: 1.23456 becomes 1.235. Certify rounds before it plays, so
// the stroke that passes the checks is the very one kept as the solution, not a finer one.
std::vector<Vector3> Rounded(const std::vector<Vector3>& s) {
  std::vector<Vector3> out;
  for (auto& p : s) out.emplace_back(std::round(p.x * 1000) / 1000, 0, std::round(p.z * 1000) / 1000);
  return out;
}

// Plays on the candidate under its current scene, counting plays and refusing undecided ones.
class Bench {
public:
  Bench(int stage, uint32_t seed, int& plays) : stage_(stage), seed_(seed), plays_(plays) {}

  // The scene is a snapshot of the layout: a budget changed afterwards has no effect on plays
  // until this is called again.
  void SetScene(const Layout& l) { options_ = SceneOptions(SceneText(StageScene(l)), stage_, seed_); }
  const RateOptions& options() const { return options_; }

  // The play is counted before a check can throw, so refused plays are in the total too. A failed
  // load is tested before the error lines, since it may have logged some and would otherwise be
  // reported as "errors".
  PlayResult Play(const std::vector<Vector3>& stroke, const std::string& what) {
    PlayResult r = PlayStage(stage_, stroke, options_);
    ++plays_;
    if (r.result == "NotLoaded") throw Rejected{"notLoaded", what + ": " + r.firstError};
    if (r.errorLines > 0) throw Rejected{"errors", what + ": " + r.firstError};
    // A stroke the game never took (begun off the ground) is no win; one still going at the cap
    // or without any result is a play the game did not decide.
    if (r.held || (r.result != "Win" && r.result != "Lose" && r.result != "NotStarted"))
      throw Rejected{"unfinished", what + " ended " + (r.held ? "held at the cap" : r.result)};
    return r;
  }
  // False covers both a loss and a stroke the game never took; the other endings throw out of
  // Play.
  bool Wins(const std::vector<Vector3>& stroke, const std::string& what) { return Play(stroke, what).result == "Win"; }

private:
  int stage_;
  uint32_t seed_;
  // Refers to the result's own counter, which keeps its count when a check throws midway and must
  // outlive the bench.
  int& plays_;
  RateOptions options_;
};

// Searches under whatever scene the bench holds, so it serves both without a budget and under one.
SearchResult RunSearch(Bench& bench, const Board& board, const WalkerLayout& wl, SearchOptions so) {
  return SearchStrokes(board, wl, so, bench.options().maxPlaySeconds,
                       [&](const std::vector<Vector3>& s) { return bench.Play(s, "a search stroke"); });
}

// The solution drawn half a unit off along x and z: the first way it loses ("" when none).
std::string ShiftThatLoses(Bench& bench, const std::vector<Vector3>& solution) {
  for (auto& sh : kSolutionShifts)
    if (!bench.Wins(Shifted(solution, sh), "the solution shifted")) return sh.name;
  return "";
}

// A solution made shorter: its shortest first or last part (half of it up to nine tenths) that
// still `holds` ("" from it), again until none does.
std::vector<Vector3> Shrunk(std::vector<Vector3> s, const std::function<std::string(const std::vector<Vector3>&)>& holds) {
  // Each pass measures the stroke anew: if 7 of a length of 10 holds, the next pass starts at 3.5.
  // Six passes of five fractions and two ends bound the work to 60 calls of `holds`.
  for (int pass = 0; pass < 6; ++pass) {
    bool shorter = false;
    const float length = StrokeLength(s);
    for (float f : {0.5f, 0.6f, 0.7f, 0.8f, 0.9f}) {
      std::vector<Vector3> first = Rounded(CutToLength(s, f * length));
      // The last part is cut as the first part of the reversed stroke, then turned round again to
      // keep the drawing direction.
      std::vector<Vector3> back(s.rbegin(), s.rend());
      back = CutToLength(back, f * length);
      std::vector<Vector3> last = Rounded(std::vector<Vector3>(back.rbegin(), back.rend()));
      // At equal length the first part goes before the last. A part of one point is a tap, not a
      // stroke, and is passed over.
      for (auto* part : {&first, &last})
        if (part->size() >= 2 && holds(*part).empty()) {
          s = *part;
          shorter = true;
          break;
        }
      if (shorter) break;
    }
    if (!shorter) break;
  }
  return s;
}

} // namespace

const std::vector<std::string>& RejectReasons() {
  static const std::vector<std::string> r{"layout",       "notLoaded",  "errors",     "unfinished", "tapWins",
                                          "noWin",        "solutionLoses", "shiftLoses", "familyWins", "searchFails",
                                          "tooEasy",      "tooHard",    "randomWins"};
  return r;
}

// The fixed seed equals the default of CertifyOptions, so a candidate certified with the defaults
// is replayed under the same seed.
PlayResult PlayScene(const std::string& sceneText, const std::vector<Vector3>& stroke, int stage) {
  return PlayStage(stage, stroke, SceneOptions(sceneText, stage, 12345));
}

// Only Rejected is caught here; other exceptions go on to the caller. A rejected result keeps what
// was filled in before the failure, such as the plays, the budget last tried or the difficulty.
Certified Certify(const Layout& candidate, const CertifyOptions& o, const std::vector<Vector3>* given) {
  const auto start = std::chrono::steady_clock::now();
  Certified c;
  c.layout = candidate;
  Bench bench(o.stage, o.seed, c.plays);
  try {
    if (auto problems = LayoutProblems(candidate); !problems.empty()) throw Rejected{"layout", problems.front()};
    Layout open = candidate;
    // Budget 0 means no limit, so the search may find wins of any length. Only this copy is
    // changed; with a given solution the layout's own budget stays in force.
    if (!given) open.budget = 0;
    bench.SetScene(open);
    Board board;
    std::vector<Vector2> targets;
    WalkerLayout wl;
    std::string error;
    if (!SurveyStage(o.stage, board, targets, error, bench.options().beforeLoad) ||
        !SurveyWalkers(o.stage, wl, error, bench.options()))
      throw Rejected{"notLoaded", error};
    const Board::Piece e = board.Extent();
    if (bench.Wins({Vector3((e.xMin + e.xMax) / 2, 0, (e.zMin + e.zMax) / 2)}, "a tap in the middle"))
      throw Rejected{"tapWins", "a tap in the middle wins"};
    // The solution: of the search's shortest wins, the first that still wins when drawn half a
    // unit off each way (a finger is not exact), made as short as its own parts allow; the
    // budget from its length.
    std::vector<std::vector<Vector3>> tries;
    if (given) {
      if (given->size() < 2) throw Rejected{"solutionLoses", "the solution given has no stroke"};
      tries.push_back(Rounded(*given));
    } else {
      const SearchResult found = RunSearch(bench, board, wl, o.find);
      if (found.wins.empty()) throw Rejected{"noWin", "the search found no win in " + std::to_string(found.plays)};
      for (auto& w : found.wins) tries.push_back(Rounded(w));
    }
    // Each failing stroke overwrites this, so when none holds, the reason reported is that of the
    // last one tried.
    Rejected last{"solutionLoses", "under its budget"};
    auto budgetFor = [&](const std::vector<Vector3>& s) {
      // Rounded up to a tenth, so the budget is not below the factor times the length: 10.3 * 1.05
      // = 10.815 gives 10.9.
      return given && candidate.budget > 0 ? candidate.budget : std::ceil(StrokeLength(s) * o.budgetFactor * 10) / 10;
    };
    // Wins under the budget its length sets, and still wins shifted: "" or what fails.
    auto holds = [&](const std::vector<Vector3>& s) -> std::string {
      // Leaves this stroke's budget in both the layout and the bench, whether or not the stroke
      // holds.
      c.layout.budget = budgetFor(s);
      bench.SetScene(c.layout);
      if (!bench.Wins(s, "the solution")) return "solutionLoses";
      const std::string off = ShiftThatLoses(bench, s);
      return off.empty() ? "" : "shifted " + off;
    };
    for (auto& t : tries) {
      const std::string why = holds(t);
      if (!why.empty()) {
        last = why == "solutionLoses" ? Rejected{why, "under its budget"} : Rejected{"shiftLoses", why};
        continue;
      }
      // No shorter part of it may win: the rating plays its parts.
      c.solution = t;
      if (!given) {
        const std::vector<Vector3> shorter = Shrunk(t, [&](const std::vector<Vector3>& s) {
          // A part plays under the budget of the whole stroke, not a smaller one of its own: half
          // of a stroke of 20 still has 21 to spend, as it would in the finished stage.
          c.layout.budget = budgetFor(t);
          bench.SetScene(c.layout);
          return bench.Wins(s, "a part of the solution") ? std::string() : std::string("loses");
        });
        // The shorter stroke brings a tighter budget and has not been played shifted yet, so it
        // must pass the full test itself.
        if (shorter.size() != t.size() || shorter != t) {
          const std::string again = holds(shorter);
          if (!again.empty()) {
            last = again == "solutionLoses" ? Rejected{again, "a shorter part"} : Rejected{"shiftLoses", again};
            // An empty solution is what the check after the loop takes for failure; left filled,
            // the refused stroke would pass as the solution.
            c.solution.clear();
            continue;
          }
          c.solution = shorter;
        }
      }
      // The trials above may have left another stroke's budget behind, so the accepted one's is
      // set again for all later plays.
      c.layout.budget = budgetFor(c.solution);
      bench.SetScene(c.layout);
      break;
    }
    if (c.solution.empty()) throw last;
    c.shortestWin = std::round(StrokeLength(c.solution) * 100) / 100;
    // The walkers were surveyed before the budget and the solution were known; their strokes and
    // the measuring search are given both through `wl`.
    wl.budget = c.layout.budget;
    for (auto& p : c.solution) wl.solution.emplace_back(p.x, p.z);
    if (bench.Wins({c.solution.front()}, "a tap")) throw Rejected{"tapWins", "a tap where the solution begins"};
    // Every family, the quick sweep first; random curves only counted.
    std::set<std::string> played;
    // `played` outlives the call, so the full sweep skips the strokes the quick one has already
    // seen lose.
    auto sweep = [&](bool quick) {
      std::vector<StrokeCase> strokes = RatingStrokes(board, targets, o.seed, quick);
      for (auto& w : WalkerStrokes(wl, quick)) strokes.push_back(std::move(w));
      int randomWins = 0, randomTries = 0;
      for (auto& s : strokes) {
        if (s.family == "random") {
          if (quick) continue;
          ++randomTries;
          randomWins += bench.Wins(s.points, s.name);
          // Stops early once the wins reach the limit for 200 curves: at a rate of 0.01 that is 2,
          // so the second win rejects. The floor of 1 means a loss alone cannot stop it here.
          if (randomWins >= std::max(1, static_cast<int>(std::ceil(o.maxRandomRate * 200))))
            throw Rejected{"randomWins", std::to_string(randomWins) + " of " + std::to_string(randomTries)};
          continue;
        }
        if (!played.insert(s.family + "/" + s.name).second) continue;
        if (bench.Wins(s.points, s.name)) throw Rejected{"familyWins", s.name + " wins"};
      }
      // The rate over the curves really played must stay below the limit: at 0.01, 1 win in 200
      // passes and 2 in 200 do not.
      if (randomTries > 0 && static_cast<float>(randomWins) >= o.maxRandomRate * static_cast<float>(randomTries))
        throw Rejected{"randomWins", std::to_string(randomWins) + " of " + std::to_string(randomTries)};
    };
    sweep(true);
    // The measured difficulty, under the budget.
    SearchOptions measure = o.measure;
    const SearchResult m = RunSearch(bench, board, wl, measure);
    if (m.playsToFirstWin < 0) throw Rejected{"searchFails", "no win under the budget in " + std::to_string(m.plays)};
    c.difficulty = m.playsToFirstWin;
    // Both ends of the band are allowed. The difficulty is stored first, so a candidate outside
    // the band still reports it.
    if (c.difficulty < o.minDifficulty) throw Rejected{"tooEasy", "found in " + std::to_string(c.difficulty)};
    if (c.difficulty > o.maxDifficulty) throw Rejected{"tooHard", "found in " + std::to_string(c.difficulty)};
    sweep(false);
    c.accepted = true;
  } catch (const Rejected& r) {
    c.reason = r.reason;
    c.detail = r.detail;
  }
  c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return c;
}

// An accepted candidate has an empty reason and detail; the difficulty is -1 when no measuring
// search found a win.
nlohmann::json ResultJson(uint32_t seed, const Certified& c) {
  nlohmann::json j = {{"seed", seed}, {"accepted", c.accepted}, {"reason", c.reason}, {"detail", c.detail},
                      {"difficulty", c.difficulty}, {"plays", c.plays},
                      {"seconds", std::round(c.seconds * 100) / 100}};
  j["elements"] = c.layout.Elements();
  return j;
}

int RunGenerateCommand(const GenerateOptions& g) {
  namespace fs = std::filesystem;
  RegisterAllTypes();
  ShareGeneratedTextures();
  std::error_code ec;
  if (!g.outDir.empty()) fs::create_directories(g.outDir, ec);
  if (ec) {
    std::fprintf(stderr, "--generate: cannot make %s: %s\n", g.outDir.c_str(), ec.message().c_str());
    return 1;
  }
  // Writes under a side name and renames once the inner block has closed the stream, so a run
  // stopped midway leaves a ".new" file rather than half a file under the real name.
  auto write = [&](const std::string& name, const std::string& text) {
    const fs::path path = fs::path(g.outDir) / name, aside = path.string() + ".new";
    {
      std::ofstream out(aside, std::ios::binary | std::ios::trunc);
      out << text;
      if (!out) throw std::runtime_error("cannot write " + aside.string());
    }
    fs::rename(aside, path);
  };
  std::map<std::string, int> rejected;
  int accepted = 0, done = 0;
  double seconds = 0;
  try {
    for (int i = 0; i < g.count; ++i) {
      const uint32_t seed = g.seed + static_cast<uint32_t>(i);
      const std::string base = "candidate" + std::to_string(seed);
      const fs::path resultPath = fs::path(g.outDir) / (base + ".result.json");
      if (!g.outDir.empty() && fs::exists(resultPath)) {
        std::ifstream in(resultPath);
        // Parsing without exceptions: a damaged result file comes back as discarded, and the seed
        // is done again.
        const nlohmann::json r = nlohmann::json::parse(in, nullptr, false);
        if (!r.is_discarded()) {
          std::printf("seed %u: done before\n", seed);
          continue;
        }
      }
      const Layout layout = GenerateLayout(seed, g.newest);
      // No result file is written on this path, so a later run does not take the seed for done.
      if (!g.certify) {
        if (!g.outDir.empty()) write(base + ".json", SceneText(StageScene(layout)));
        std::printf("seed %u: written, not certified (%s)\n", seed, nlohmann::json(layout.Elements()).dump().c_str());
        continue;
      }
      CertifyOptions co = g.certifyOptions;
      // Replaces the search seeds in the options and keeps the two searches apart: seed 10 gives
      // 71 and 73.
      co.find.seed = seed * 7u + 1u;
      co.measure.seed = seed * 7u + 3u;
      const Certified c = Certify(layout, co);
      ++done;
      seconds += c.seconds;
      if (c.accepted) {
        ++accepted;
        nlohmann::ordered_json info = {{"name", StageName(seed)}, {"idea", StageIdea(c.layout)},
                                       {"difficulty", c.difficulty}, {"elements", c.layout.Elements()},
                                       {"seed", seed}, {"shortestWin", JsonNumber(c.shortestWin)}};
        nlohmann::ordered_json points = nlohmann::ordered_json::array();
        for (auto& p : c.solution) points.push_back({JsonNumber(p.x), 0, JsonNumber(p.z)});
        if (!g.outDir.empty()) {
          write(base + ".json", SceneText(StageScene(c.layout)));
          write(base + ".info.json", OneLineText(info));
          write(base + ".solution.json", OneLineText({{"points", points}}));
        }
        std::printf("seed %u: accepted, difficulty %d, budget %.1f (%d plays, %.1f s)\n", seed, c.difficulty,
                    c.layout.budget, c.plays, c.seconds);
      } else {
        ++rejected[c.reason];
        std::printf("seed %u: rejected, %s: %s (%d plays, %.1f s)\n", seed, c.reason.c_str(), c.detail.c_str(),
                    c.plays, c.seconds);
      }
      if (!g.outDir.empty()) write(base + ".result.json", ResultJson(seed, c).dump() + "\n");
      std::fflush(stdout);
    }
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "--generate: %s\n", ex.what());
    return 1;
  }
  // `done` leaves out the seeds skipped as done before, so the totals are of this run alone.
  if (g.certify && done > 0) {
    std::printf("%d of %d candidates certified in %.0f s", accepted, done, seconds);
    for (auto& reason : RejectReasons())
      if (rejected.count(reason)) std::printf("; %s %d", reason.c_str(), rejected[reason]);
    std::printf("\n");
  }
  return 0;
}

} // namespace app
