/*
 * Keeps the command line's options in one table and derives the parser, the usage text and the
 * manual page from it, so a new option is a new row. ParseArguments first matches the arguments to
 * rows and finds the run, then checks each option against that run and lets its row store the
 * value, and last makes the checks that need several options or the assets. A wrong command line
 * throws UsageError; assets that cannot be used throw a runtime_error instead.
 */
#include "app/Options.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>

#include "app/Runner.hpp"
#include "engine/core/Assets.hpp"
#include "game/Endless.hpp"
#include "engine/core/FloatChars.hpp"
#include "engine/ui/DeviceProfiles.hpp"

namespace app {
namespace {

using Mode = RunOptions::Mode;

// Also fits in an int, so the casts in the rows lose nothing.
constexpr long long kMaxCount = 1000000000; // plays, frames: a limit no run comes near

// One option's value as the command line gives it, read by the form its row asks for.
struct Arg {
  // References, so an Arg must not outlive the strings it was made from; the rows use it only
  // during their `set` call.
  const std::string& option;
  const std::string& value;

  // Marked as not returning, so the readers below can call it in the middle of a check and go on
  // as if the value were good.
  [[noreturn]] void Refuse(const std::string& expected) const {
    throw UsageError(option + ": expected " + expected + ", got '" + value + "'");
  }
  // The whole text has to be the number: "12x" stops before the end and is refused, as are an
  // empty value, a leading space or plus sign, and a number too large for the type.
  long long Whole(long long min, long long max) const {
    long long v = 0;
    const char* end = value.data() + value.size();
    auto r = std::from_chars(value.data(), end, v);
    if (value.empty() || r.ec != std::errc() || r.ptr != end || v < min || v > max)
      Refuse("a whole number from " + std::to_string(min) + " to " + std::to_string(max));
    return v;
  }
  double Number(double min, double max) const {
    double v = 0;
    const char* end = value.data() + value.size();
    auto r = eng::chars::FromChars(value.data(), end, v);
    // The range is tested as a negation because a value that is not a number fails both
    // comparisons and would slip through `v < min || v > max`.
    if (value.empty() || r.ec != std::errc() || r.ptr != end || !(v >= min && v <= max)) {
      char range[96];
      std::snprintf(range, sizeof range, "a number from %g to %g", min, max);
      Refuse(range);
    }
    return v;
  }
  // Anything but nothing (a file or folder name, a profile, a family).
  const std::string& Text() const {
    // An empty argument can be given in quotes; it is refused here so that an empty string can go
    // on meaning "not given" in the options.
    if (value.empty()) Refuse("a value");
    return value;
  }
};

// What the parser collects beyond RunOptions before it hands the values out.
struct Collected {
  // The rows write straight into this, apart from the values below that need a later step.
  RunOptions o;
  std::optional<std::string> stage; // checked against the build list once the run is known
  std::optional<std::string> endless; // checked against the Endless pack once the run is known
  // Kept once here and copied to each run's options after the rows have been applied.
  uint32_t seed = 12345;
};

// One row per option. `value` names what follows it (empty: a flag); `many` takes every
// argument up to the next option. `runs` lists the runs it goes with (empty: every run); a row
// with `selects` is a run of its own.
struct Row {
  const char* name;
  const char* value;
  // Two rows may select the same run, as --rate and --search do; they can then be given together.
  std::optional<Mode> selects;
  std::vector<Mode> runs;
  const char* help;
  // A plain function pointer, so the lambdas in the table cannot capture anything and work only on
  // their two arguments.
  void (*set)(Collected& c, const Arg& a);
  const char* alias = nullptr;
  bool many = false;
};

// The order of the rows matters. The texts below change from runs to options at the first row
// without `selects`, so the runs come first, and ModeOption names a run by its first row, so
// --rate has to stand before --search. The table is built once and never changed, so pointers to
// its rows stay valid.
const std::vector<Row>& Rows() {
  using M = Mode;
  // clang-format off
  static const std::vector<Row> rows = {
      // The runs.
      {"--autoplay", "", M::Autoplay, {}, "play every stage headless with its solution stroke; print the log and a "
       "table (the run when none is named)", [](Collected&, const Arg&) {}},
      {"--window", "", M::Window, {}, "play in a window; draw with the mouse or a finger",
       [](Collected&, const Arg&) {}},
      {"--headless", "", M::Headless, {}, "run the first scene of the build list without a window",
       [](Collected&, const Arg&) {}},
      {"--soak", "N", M::Soak, {}, "N headless plays with random strokes; report errors and memory",
       [](Collected& c, const Arg& a) { c.o.soak.plays = static_cast<int>(a.Whole(1, kMaxCount)); }},
      {"--rate", "", M::Rate, {}, "rate every stage: which families of simple strokes win it; print a table and the "
       "difficulty-curve rules each stage breaks",
       [](Collected&, const Arg&) {}},
      {"--gallery", "DIR", M::Gallery, {}, "each stage at its start with its solution drawn in, a PNG each, and a "
       "contact sheet DIR/stages.png", [](Collected& c, const Arg& a) { c.o.gallery.dir = a.Text(); }},
      {"--generate", "", M::Generate, {}, "make stages from seeds: lay each out with the game's elements and certify "
       "it by play (the search finds a win within its wall budget, no simple stroke wins, a tap loses)",
       [](Collected&, const Arg&) {}},
      {"--showcase", "DIR", M::Showcase, {}, "pictures of the finished game for the README: a clear, the stage select, "
       "the ending, a phone's profile",
       [](Collected& c, const Arg& a) { c.o.showcaseDir = a.Text(); }},
      // Their options.
      {"--stage", "N", std::nullopt, {M::Autoplay, M::Window, M::Rate, M::Gallery},
       "stage N of the build list only (--window: start at stage N)",
       [](Collected& c, const Arg& a) { c.stage = a.value; }},
      {"--endless", "N", std::nullopt, {M::Window}, "start at stage N of the Endless pack (assets/endless)",
       [](Collected& c, const Arg& a) { c.endless = a.value; }},
      {"--tap", "", std::nullopt, {M::Autoplay}, "a tap (no wall) instead of the solution: every stage is lost",
       [](Collected& c, const Arg&) { c.o.autoplay.tap = true; }},
      {"--screenshots", "DIR", std::nullopt, {M::Autoplay}, "a PNG of each stage's last frame",
       [](Collected& c, const Arg& a) { c.o.autoplay.screenshotDir = a.Text(); }},
      {"--draw", "", std::nullopt, {M::Soak}, "draw every frame offscreen; report the live GL objects too",
       [](Collected& c, const Arg&) { c.o.soak.draw = true; }},
      {"--verbose", "", std::nullopt, {M::Soak}, "print the game's log lines too",
       [](Collected& c, const Arg&) { c.o.soak.verbose = true; }},
      {"--frames", "N", std::nullopt, {M::Headless, M::Window},
       "stop after N frames (--headless: 600 unless given; --window: until the window is closed)",
       [](Collected& c, const Arg& a) { c.o.frames = c.o.window.frames = static_cast<int>(a.Whole(1, kMaxCount)); }},
      {"--seed", "N", std::nullopt, {M::Autoplay, M::Window, M::Headless, M::Soak, M::Rate, M::Gallery, M::Generate},
       "seed of the engine's random numbers (default 12345; --generate: the first candidate's)",
       [](Collected& c, const Arg& a) { c.seed = static_cast<uint32_t>(a.Whole(0, 4294967295LL)); }},
      {"--width", "N", std::nullopt, {M::Window}, "the window's width in pixels (default 540)",
       [](Collected& c, const Arg& a) { c.o.window.width = static_cast<int>(a.Whole(1, 16384)); }},
      {"--height", "N", std::nullopt, {M::Window}, "the window's height in pixels (default 960)",
       [](Collected& c, const Arg& a) { c.o.window.height = static_cast<int>(a.Whole(1, 16384)); }},
      {"--device", "NAME", std::nullopt, {M::Window}, "a phone's proportions and safe area (phone-portrait, ...)",
       [](Collected& c, const Arg& a) {
         // Looked up while parsing, so an unknown name is answered with the list of known ones and
         // not found out when the window opens.
         if (!eng::DeviceProfiles::Find(a.value)) a.Refuse("a device profile (" + eng::DeviceProfiles::Names() + ")");
         c.o.window.device = a.value;
       }},
      {"--offscreen", "", std::nullopt, {M::Window}, "a hidden window (no display needed)",
       [](Collected& c, const Arg&) { c.o.window.offscreen = true; }},
      {"--screenshot", "FILE", std::nullopt, {M::Window}, "with --frames N: a PNG of the last frame",
       [](Collected& c, const Arg& a) { c.o.window.screenshot = a.Text(); }},
      {"--out", "FILE", std::nullopt, {M::Rate}, "the rating as JSON",
       [](Collected& c, const Arg& a) { c.o.rate.outFile = a.Text(); }},
      {"--quick", "", std::nullopt, {M::Rate}, "a quick rating, for checks: up to 8 lines at 4 angles, at most 4 strokes "
       "of each other family, 10 random curves (not 200)",
       [](Collected& c, const Arg&) { c.o.rate.quick = true; }},
      {"--cap", "SECONDS", std::nullopt, {M::Rate}, "game seconds after the lift a play may take; one still going then with every target "
       "whole counts as held, a win (40; a survival clock's stage: its length and 3 s more)",
       [](Collected& c, const Arg& a) { c.o.rate.maxPlaySeconds = static_cast<float>(a.Number(0.1, 3600)); }},
      {"--family", "F", std::nullopt, {M::Rate}, "only this family of strokes (again for more)",
       [](Collected& c, const Arg& a) {
         // Families add up when the option is repeated; the list of names is put together only for
         // the message.
         const auto& known = RatingFamilies();
         if (std::find(known.begin(), known.end(), a.value) == known.end()) {
           std::string names;
           for (auto& f : known) names += (names.empty() ? "" : ", ") + f;
           a.Refuse("a family of strokes (" + names + ")");
         }
         c.o.rate.families.push_back(a.value);
       }},
      {"--show", "STROKE", std::nullopt, {M::Rate}, "with --stage N: print that stroke's points",
       [](Collected& c, const Arg& a) { c.o.rateShow = a.Text(); }},
      {"--progress", "", std::nullopt, {M::Rate}, "a line on stderr per stage",
       [](Collected& c, const Arg&) { c.o.rate.progress = true; }},
      {"--write-shortest", "", std::nullopt, {M::Rate}, "write the shortest win found into each stage's info file "
       "(\"shortestWin\", which the stars are measured against)",
       [](Collected& c, const Arg&) { c.o.rate.writeShortest = true; }},
      {"--search", "", M::Rate, {}, "with --rate (or alone): the adversary's search too, a seeded search over smooth "
       "strokes for any win and the shortest, in plays to its first win", [](Collected& c, const Arg&) { c.o.rate.search = true; }},
      {"--search-restarts", "N", std::nullopt, {M::Rate}, "the search's independent starts per stage (default 6)",
       [](Collected& c, const Arg& a) { c.o.rate.searchOptions.restarts = static_cast<int>(a.Whole(1, 1000)); }},
      {"--search-plays", "N", std::nullopt, {M::Rate}, "plays per start of the search (default 300)",
       [](Collected& c, const Arg& a) {
         c.o.rate.searchOptions.playsPerRestart = static_cast<int>(a.Whole(1, 1000000));
       }},
      {"--search-jobs", "N", std::nullopt, {M::Rate}, "worker processes of the search (default 1: this one)",
       [](Collected& c, const Arg& a) { c.o.rate.searchOptions.jobs = static_cast<int>(a.Whole(1, 256)); }},
      {"--search-seconds", "S", std::nullopt, {M::Rate}, "a wall-clock bound on a stage's search (default: none)",
       [](Collected& c, const Arg& a) { c.o.rate.searchOptions.secondsPerStage = a.Number(0, 86400); }},
      {"--no-walker-families", "", std::nullopt, {M::Rate}, "leave out the strokes centred on the walkers",
       [](Collected& c, const Arg&) { c.o.rate.walkerFamilies = false; }},
      {"--count", "N", std::nullopt, {M::Generate}, "candidates, one a seed from --seed on (default 1)",
       [](Collected& c, const Arg& a) { c.o.generate.count = static_cast<int>(a.Whole(1, kMaxCount)); }},
      {"--dir", "DIR", std::nullopt, {M::Generate}, "write each candidate's files and result there; a seed with a "
       "result is skipped", [](Collected& c, const Arg& a) { c.o.generate.outDir = a.Text(); }},
      {"--band", "LO:HI", std::nullopt, {M::Generate}, "the measured difficulty asked for: the search's plays to its "
       "first win from LO to HI", [](Collected& c, const Arg& a) {
         // Splits "20:80" into 20 and 80 and reads each half as a whole number. The low end is the
         // least the high end may be, so "80:20" is refused, and the message quotes only the half
         // that was wrong.
         const size_t colon = a.value.find(':');
         if (colon == std::string::npos) a.Refuse("LO:HI");
         const std::string lo = a.value.substr(0, colon), hi = a.value.substr(colon + 1);
         auto& co = c.o.generate.certifyOptions;
         co.minDifficulty = static_cast<int>(Arg{a.option, lo}.Whole(1, kMaxCount));
         co.maxDifficulty = static_cast<int>(Arg{a.option, hi}.Whole(co.minDifficulty, kMaxCount));
       }},
      {"--newest", "K", std::nullopt, {M::Generate}, "the newest element every candidate uses, by the order the stages "
       "teach them (0: plain walkers only; default: by the seed)",
       [](Collected& c, const Arg& a) { c.o.generate.newest = static_cast<int>(a.Whole(0, 5)); }},
      {"--no-certify", "", std::nullopt, {M::Generate}, "write the layouts only, without playing them",
       [](Collected& c, const Arg&) { c.o.generate.certify = false; }},
      {"--merge", "FILE...", std::nullopt, {M::Rate}, "one table and rating of these rating files (no plays)",
       [](Collected& c, const Arg& a) { c.o.rateMerge.push_back(a.Text()); }, nullptr, true},
      {"--columns", "N", std::nullopt, {M::Gallery}, "columns of the contact sheet (default 6)",
       [](Collected& c, const Arg& a) { c.o.gallery.columns = static_cast<int>(a.Whole(1, 100)); }},
      {"--replay", "FILE-OR-LINK", std::nullopt, {M::Window, M::Headless},
       "play a replay (a wallbreak://replay/ link, or a file holding one) in the window; with --headless print "
       "the result it reaches", [](Collected& c, const Arg& a) { c.o.replay = a.Text(); }},
      {"--speed", "N", std::nullopt, {M::Window}, "with --replay: N frames for each frame shown (1 to 8)",
       [](Collected& c, const Arg& a) { c.o.replaySpeed = static_cast<int>(a.Whole(1, 8)); }},
      {"--version", "", std::nullopt, {}, "print the version and the assets folder in use",
       [](Collected& c, const Arg&) { c.o.version = true; }},
      {"--help", "", std::nullopt, {}, "print this summary of the options", [](Collected& c, const Arg&) { c.o.help = true; }, "-h"},
  };
  // clang-format on
  return rows;
}

// Compares whole names only: neither a shortened option nor "--stage=3" matches. Null when there
// is no such row.
const Row* FindRow(const std::string& a) {
  for (const Row& r : Rows())
    if (a == r.name || (r.alias && a == r.alias)) return &r;
  return nullptr;
}

// Joins the options with commas and a last "or": three runs give "--autoplay, --window or --rate",
// two give "--autoplay or --window", and one stands alone.
std::string RunList(const std::vector<Mode>& runs) {
  std::string s;
  for (size_t i = 0; i < runs.size(); ++i)
    s += (i == 0 ? "" : i + 1 == runs.size() ? " or " : ", ") + ModeOption(runs[i]);
  return s;
}

// "1 to 10" for a run of numbers, else "1, 2, 5".
std::string StageList(const std::vector<int>& stages) {
  // The first and last elements are read below, which an empty list does not have.
  if (stages.empty()) return "none";
  // Expects the stages in ascending order. For 1 to 10 the span 10 - 1 + 1 equals the count of 10;
  // for 1, 2, 5 the span is 5 but the count 3, so they are listed one by one. Two stages are
  // listed as well.
  bool run = stages.back() - stages.front() + 1 == static_cast<int>(stages.size());
  if (run && stages.size() > 2) return std::to_string(stages.front()) + " to " + std::to_string(stages.back());
  std::string s;
  for (int n : stages) s += (s.empty() ? "" : ", ") + std::to_string(n);
  return s;
}

} // namespace

// The first row that selects the mode gives the name; "?" stands for a mode that has no row.
std::string ModeOption(Mode mode) {
  for (const Row& r : Rows())
    if (r.selects == mode) return r.name;
  return "?";
}

// Works in passes because the run may be named after its options, as in "--tap --autoplay": no
// option can be judged before all arguments have been seen.
RunOptions ParseArguments(const std::vector<std::string>& args) {
  struct Given {
    // The option is kept as it was typed, so a message repeats the alias if that was used.
    const Row* row;
    std::string option, value;
  };
  std::vector<Given> given;
  std::optional<Mode> mode;
  std::string modeGiven;
  // Starts at 1 because the first argument is the program's name.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    const Row* row = FindRow(a);
    if (!row) throw UsageError(a + ": unknown option (wallbreak --help lists them)");
    // Naming the same run twice is fine, which lets --rate and --search stand together; two
    // different runs are refused.
    if (row->selects) {
      if (mode && *mode != *row->selects)
        throw UsageError(a + ": one run at a time, and " + modeGiven + " was given too");
      mode = row->selects;
      modeGiven = a;
    }
    // An empty `value` text in the row marks a flag, which takes no argument.
    if (!*row->value) {
      given.push_back({row, a, ""});
      continue;
    }
    // A single value is taken whatever it looks like, and the row's own check decides on it. Only
    // a row with `many` treats an argument beginning with "--" as the next option, so it needs at
    // least one that does not.
    if (i + 1 >= args.size() || (row->many && args[i + 1].rfind("--", 0) == 0))
      throw UsageError(a + ": needs a value (" + row->value + ")");
    // Each value becomes an entry of its own, so the row's `set` runs once for each: "--merge a b
    // --out c" gives two entries for --merge and one for --out. The first value was checked above,
    // hence the test at the end of the loop.
    do {
      given.push_back({row, a, args[++i]});
    } while (row->many && i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0);
  }
  Collected c;
  // Looked for before any row is applied, because it decides the run when none is named.
  const bool replay = std::any_of(given.begin(), given.end(), [](const Given& g) { return g.option == "--replay"; });
  c.o.mode = mode.value_or(replay ? Mode::Window : Mode::Autoplay); // a replay alone plays in the window
  const std::string run = ModeOption(c.o.mode) + (mode ? "" : " (the run when none is named)");
  for (const Given& g : given) {
    const auto& runs = g.row->runs;
    // An empty list goes with every run, which also lets the rows that select a run through. The
    // run is checked before the value is read, so an option that does not belong is reported as
    // such even if its value is wrong too. Of a repeated option with one value, the last counts.
    if (!runs.empty() && std::find(runs.begin(), runs.end(), c.o.mode) == runs.end())
      throw UsageError(g.option + ": not for " + run + "; it goes with " + RunList(runs));
    g.row->set(c, Arg{g.option, g.value});
  }
  RunOptions& o = c.o;
  // Copied to every run's options, so none of them depends on which run was chosen.
  o.autoplay.seed = o.window.seed = o.soak.seed = o.rate.seed = o.gallery.seed = o.generate.seed = c.seed;
  if (c.stage) {
    // Without the assets there is no build list to check the stage against: that is the fault to
    // name, not the stage.
    if (std::string problem = AssetsFolderProblem(); !problem.empty()) throw std::runtime_error(problem);
    // The number must be in the list and not just within its range: with stages 1, 2 and 5 in the
    // build, "3" is refused.
    const std::vector<int> stages = StagesInBuild();
    int stage = 0;
    const std::string& v = *c.stage;
    auto r = std::from_chars(v.data(), v.data() + v.size(), stage);
    if (v.empty() || r.ec != std::errc() || r.ptr != v.data() + v.size() ||
        std::find(stages.begin(), stages.end(), stage) == stages.end())
      throw UsageError("--stage: expected a stage of the build list (" + eng::Assets::PathOf("project.json") +
                       "): " + StageList(stages) + ", got '" + v + "'");
    // May be written to all four because the second pass has already refused --stage for the other
    // runs.
    o.autoplay.onlyStage = o.window.stage = o.rate.onlyStage = o.gallery.onlyStage = stage;
  }
  if (c.endless) {
    // Tested before the assets are read, so the clash is reported whatever state they are in.
    if (c.stage) throw UsageError("--endless: not with --stage (the window starts at one stage)");
    if (std::string problem = AssetsFolderProblem(); !problem.empty()) throw std::runtime_error(problem);
    const int count = endless::Count();
    int stage = 0;
    const std::string& v = *c.endless;
    auto r = std::from_chars(v.data(), v.data() + v.size(), stage);
    // An empty pack gets its own message before the range check, which would otherwise ask for a
    // stage from 1 to 0.
    if (count == 0) throw UsageError("--endless: there is no Endless pack (" + eng::Assets::PathOf(endless::kPackFile) + ")");
    if (v.empty() || r.ec != std::errc() || r.ptr != v.data() + v.size() || stage < 1 || stage > count)
      throw UsageError("--endless: expected a stage of the Endless pack (" + eng::Assets::PathOf(endless::kPackFile) +
                       "): 1 to " + std::to_string(count) + ", got '" + v + "'");
    o.window.endlessStage = stage;
  }
  // --frames accepts nothing below 1, so a 0 here means that it was not given and the run has no
  // last frame to take a picture of.
  if (!o.window.screenshot.empty() && o.window.frames == 0)
    throw UsageError("--screenshot: needs --frames N (the picture is of the last frame)");
  // Only a speed other than 1 is refused, since 1 frame for each frame shown is the same as asking
  // for nothing.
  if (o.replaySpeed != 1 && o.replay.empty()) throw UsageError("--speed: needs --replay (the speed is a replay's)");
  // Tests whether the option was given, as stage numbers belong to the build list and no number is
  // set aside here for "none".
  if (!o.rateShow.empty() && !c.stage) throw UsageError("--show: needs --stage N (the stroke is of one stage)");
  return o;
}

// Walks the table once, in its order. The line of runs at the top is written by hand and has to be
// kept in step with the rows.
std::string UsageText() {
  std::string s = "usage: wallbreak [--autoplay | --window | --headless | --soak N | --rate | --gallery DIR | "
                  "--generate | --showcase DIR] [options]\n";
  bool runs = true;
  s += "runs (one at a time; none named: --autoplay):\n";
  for (const Row& r : Rows()) {
    // The first row without `selects` ends the runs. The flag stays down after that, so --search,
    // which selects a run but stands further on, is listed among the options.
    if (runs && !r.selects) {
      runs = false;
      s += "options:\n";
    }
    std::string head = std::string("  ") + r.name + (*r.value ? std::string(" ") + r.value : "");
    if (r.alias) head += std::string(", ") + r.alias;
    // Pads the name to a column of 22 characters but leaves at least one space: "  --stage N"
    // grows from 11 to 22, while "  --no-walker-families" already has 22 and becomes 23.
    head.resize(std::max<size_t>(head.size() + 1, 22), ' ');
    s += head + r.help;
    if (!r.runs.empty()) s += " [" + RunList(r.runs) + "]";
    s += "\n";
  }
  return s;
}

namespace {
// Text for roff: backslashes and dashes escaped, no line starting with a control character.
std::string Roff(const std::string& text) {
  // Goes through the text once, so the backslashes put in for the dashes are not escaped again:
  // "--stage" becomes "\-\-stage".
  std::string out;
  for (char ch : text) {
    if (ch == '\\')
      out += "\\e";
    else if (ch == '-')
      out += "\\-";
    else
      out += ch;
  }
  // roff takes a line that begins with a dot or an apostrophe for a command; the zero-width \& in
  // front makes it text. Only the start is looked at, so the text must be a single line.
  if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
  return out;
}

// "--stage N" as roff: the option bold, its value in italics.
std::string RoffOption(const Row& r) {
  if (!*r.value) return std::string(".B ") + Roff(r.name) + "\n";
  // .BI sets its arguments in bold and italics by turns with no space between them, so the space
  // goes inside the quotes: .BI \-\-stage " N".
  return std::string(".BI ") + Roff(r.name) + " \" " + Roff(r.value) + "\"\n";
}
} // namespace

// Writes one synopsis for each row that selects a run, followed by the options that list this run.
// As --search selects the rating too, the rating's options appear under both --rate and --search.
std::string ManualSynopsis() {
  std::string s;
  for (const Row& run : Rows()) {
    if (!run.selects) continue;
    const Mode mode = *run.selects;
    // The autoplay is the run when none is named: its name is optional.
    if (mode == Mode::Autoplay)
      s += ".B wallbreak\n.RB [ " + Roff(run.name) + " ]\n";
    else if (*run.value)
      s += ".B wallbreak " + Roff(run.name) + "\n.I " + Roff(run.value) + "\n";
    else
      s += ".B wallbreak " + Roff(run.name) + "\n";
    for (const Row& r : Rows()) {
      // Leaves out the other runs, the options of other runs, and those with an empty list, which
      // get lines of their own at the end.
      if (r.selects || std::find(r.runs.begin(), r.runs.end(), mode) == r.runs.end()) continue;
      // The bracket opens in the first macro and closes in the second, so that the name is bold,
      // the value italic and the brackets plain.
      if (*r.value)
        s += ".RB [ " + Roff(r.name) + "\n.IR " + Roff(r.value) + " ]\n";
      else
        s += ".RB [ " + Roff(r.name) + " ]\n";
    }
    s += ".br\n";
  }
  // The loop above ended with a line break, so the first of these lines needs none in front of it.
  bool first = true;
  for (const Row& r : Rows()) {
    if (r.selects || !r.runs.empty()) continue;
    s += std::string(first ? "" : ".br\n") + ".B wallbreak " + Roff(r.name) + "\n";
    first = false;
  }
  return s;
}

// Follows the table's order as UsageText does, with the same change from runs to options at the
// first row without `selects`.
std::string ManualOptions() {
  std::string s = ".SS Runs\nOne run at a time; with none named, " + Roff(ModeOption(Mode::Autoplay)) + ".\n";
  bool runs = true;
  for (const Row& r : Rows()) {
    if (runs && !r.selects) {
      runs = false;
      s += ".SS Options\nEach goes with the runs named after it; the others refuse it.\n";
    }
    s += ".TP\n" + RoffOption(r);
    // .PD 0 takes away the space between entries so that the alias sits right under the name, and
    // the bare .PD brings it back for the next entry.
    if (r.alias) s += ".PD 0\n.TP\n.B " + Roff(r.alias) + "\n.PD\n";
    std::string help = r.help;
    // Done before Roff(), which may put an escape in front of the first letter. Each row has to
    // have a help text, as the first character is changed without a check.
    help[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(help[0])));
    s += Roff(help) + ".\n";
    if (!r.runs.empty()) {
      // The options unbroken (\% keeps a word from being hyphenated).
      std::string with = Roff(RunList(r.runs));
      // Searches for the dashes in their escaped form, four characters long. Inserting the two
      // characters of \% moves the match to at + 2, so the search goes on at at + 6, just behind
      // it; from any earlier point up to at + 2 it would find the same dashes again and never end.
      for (size_t at = with.find("\\-\\-"); at != std::string::npos; at = with.find("\\-\\-", at + 6))
        with.insert(at, "\\%");
      s += "With " + with + ".\n";
    }
  }
  return s;
}

} // namespace app
