// The program's runs as the command line asks for them: one stage through --stage N (every stage
// of the build list, with its solution and with a tap), the command lines that are refused, and
// the log as another program reads it through a pipe.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Autoplay.hpp"
#include "app/Rating.hpp"
#include "app/Runner.hpp"
#include "engine/core/Log.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> Args(std::vector<std::string> rest) {
  rest.insert(rest.begin(), "wallbreak");
  return rest;
}

struct OneStage {
  int stage;
  bool tap;
};
void PrintTo(const OneStage& c, std::ostream* os) { *os << "stage" << c.stage << (c.tap ? " with a tap" : ""); }

// Every stage the build list (assets/project.json) names, each with its solution and with a tap.
std::vector<OneStage> EveryStageOfTheBuild() {
  std::vector<OneStage> out;
  for (int s : app::StagesInBuild()) {
    out.push_back({s, false});
    out.push_back({s, true});
  }
  return out;
}

class OneStageRun : public ::testing::TestWithParam<OneStage> {
protected:
  void SetUp() override { app::RegisterAllTypes(); }
};

// The stage opened by itself is there before the stage changer reloads it: the stroke must wait
// for that reload, or the reload clears the stroke's first points (or the tap's whole play).
TEST_P(OneStageRun, SolutionWinsAndTapLoses) {
  const OneStage c = GetParam();
  std::vector<std::string> args = {"--autoplay", "--stage", std::to_string(c.stage)};
  if (c.tap) args.push_back("--tap");
  app::RunOptions o = app::ParseArguments(Args(args));
  o.autoplay.printTable = false;
  LogCapture log;
  std::vector<app::StageOutcome> out = app::RunAutoplay(o.autoplay);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].stage, c.stage);
  EXPECT_EQ(out[0].result, c.tap ? "Lose" : "Win");
  EXPECT_EQ(log.errorLines(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Build, OneStageRun, ::testing::ValuesIn(EveryStageOfTheBuild()),
                         [](const ::testing::TestParamInfo<OneStage>& i) {
                           return "stage" + std::to_string(i.param.stage) + (i.param.tap ? "_tap" : "_solution");
                         });

TEST(RunArguments, StageIsTakenByEveryRunThatPlays) {
  const int last = app::StagesInBuild().back();
  app::RunOptions w = app::ParseArguments(Args({"--window", "--stage", "2"}));
  EXPECT_EQ(w.mode, app::RunOptions::Mode::Window);
  EXPECT_EQ(w.window.stage, 2);
  app::RunOptions t = app::ParseArguments(Args({"--autoplay", "--tap", "--stage", std::to_string(last)}));
  EXPECT_EQ(t.mode, app::RunOptions::Mode::Autoplay);
  EXPECT_EQ(t.autoplay.onlyStage, last);
  EXPECT_TRUE(t.autoplay.tap);
  EXPECT_EQ(app::ParseArguments(Args({"--autoplay"})).autoplay.onlyStage, 0) << "no --stage: every stage";
}

// One parser for every run: each option has one range, goes with the runs it names and is refused
// elsewhere (never ignored), and every refusal begins with the option.
TEST(RunArguments, EveryRunRefusesWhatItDoesNotTakeInOneWording) {
  const std::string pastLast = std::to_string(app::StagesInBuild().back() + 1);
  const std::string stageOf = "--stage: expected a stage of the build list (";
  struct Row {
    std::vector<std::string> args;
    std::vector<std::string> says; // the refusal begins with the first text and holds the others
  };
  const std::vector<Row> rows = {
      {{"--stage"}, {"--stage: needs a value (N)"}},
      {{"--autoplay", "--stage", "two"}, {stageOf, "project.json): 1 to", "got 'two'"}},
      {{"--autoplay", "--stage", "3x"}, {stageOf, "got '3x'"}},
      {{"--autoplay", "--stage", "0"}, {stageOf, "got '0'"}},
      {{"--autoplay", "--stage", "-2"}, {stageOf, "got '-2'"}},
      {{"--window", "--stage", pastLast}, {stageOf, "got '" + pastLast + "'"}},
      {{"--rate", "--stage", "abc"}, {stageOf, "got 'abc'"}},
      {{"--rate", "--stage", "12x"}, {stageOf, "got '12x'"}},
      {{"--rate", "--stage", "0"}, {stageOf, "got '0'"}},
      {{"--rate", "--stage", pastLast}, {stageOf, "got '" + pastLast + "'"}},
      {{"--gallery", "pics", "--stage", "0"}, {stageOf, "got '0'"}},
      {{"--headless", "--stage", "1"}, {"--stage: not for --headless; it goes with --autoplay, --window,"}},
      {{"--stage", "1", "--soak", "5"}, {"--stage: not for --soak; it goes with"}},
      {{"--soak", "-5"}, {"--soak: expected a whole number from 1 to 1000000000, got '-5'"}},
      {{"--soak", "0"}, {"--soak: expected a whole number from 1 to 1000000000, got '0'"}},
      {{"--headless", "--frames", "-5"}, {"--frames: expected a whole number from 1 to 1000000000, got '-5'"}},
      {{"--window", "--frames", "-1"}, {"--frames: expected a whole number from 1 to 1000000000, got '-1'"}},
      {{"--window", "--width", "0"}, {"--width: expected a whole number from 1 to 16384, got '0'"}},
      {{"--window", "--seed", "-1"}, {"--seed: expected a whole number from 0 to 4294967295, got '-1'"}},
      {{"--soak", "5", "--seed", "4294967296"}, {"--seed: expected a whole number from 0 to 4294967295"}},
      {{"--rate", "--cap", "x"}, {"--cap: expected a number from 0.1 to 3600, got 'x'"}},
      {{"--rate", "--cap", "0"}, {"--cap: expected a number from 0.1 to 3600, got '0'"}},
      {{"--rate", "--family", "zz"}, {"--family: expected a family of strokes (", "got 'zz'"}},
      {{"--gallery", "pics", "--columns", "0"}, {"--columns: expected a whole number from 1 to 100, got '0'"}},
      {{"--window", "--device", "tv"}, {"--device: expected a device profile (", "got 'tv'"}},
      {{"--window", "--tap"}, {"--tap: not for --window; it goes with --autoplay"}},
      {{"--device", "plain"}, {"--device: not for --autoplay (the run when none is named); it goes with --window"}},
      {{"--soak", "5", "--screenshots", "d"}, {"--screenshots: not for --soak; it goes with --autoplay"}},
      {{"--autoplay", "--quick"}, {"--quick: not for --autoplay; it goes with --rate"}},
      {{"--showcase", "d", "--seed", "3"}, {"--seed: not for --showcase"}},
      {{"--soak", "5", "--autoplay"}, {"--autoplay: one run at a time, and --soak was given too"}},
      {{"--rate", "--gallery", "d"}, {"--gallery: one run at a time, and --rate was given too"}},
      {{"--autoplay", "--endless", "1"}, {"--endless: not for --autoplay; it goes with --window"}},
      {{"--window", "--stage", "1", "--endless", "1"}, {"--endless: not with --stage"}},
      {{"--window", "--endless", "0"}, {"--endless: "}},
      {{"--bogus"}, {"--bogus: unknown option"}},
      {{"--window", "--screenshot", "a.png"}, {"--screenshot: needs --frames N"}},
      {{"--rate", "--show", "line 0deg +0"}, {"--show: needs --stage N"}},
      {{"--rate", "--merge"}, {"--merge: needs a value (FILE...)"}},
      {{"--rate", "--merge", "--quick"}, {"--merge: needs a value (FILE...)"}},
  };
  for (const Row& r : rows) {
    std::string joined;
    for (auto& a : r.args) joined += " " + a;
    SCOPED_TRACE(joined);
    try {
      app::ParseArguments(Args(r.args));
      ADD_FAILURE() << "accepted";
    } catch (const app::UsageError& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind(r.says[0], 0), 0u) << what;
      for (size_t i = 1; i < r.says.size(); ++i) EXPECT_NE(what.find(r.says[i]), std::string::npos) << what;
    }
  }
  EXPECT_EQ(app::Main(Args({"--soak", "0"})), 2) << "a refused command line exits 2";
}

TEST(RunArguments, EveryRunTakesItsOwnOptions) {
  using Mode = app::RunOptions::Mode;
  app::RunOptions none = app::ParseArguments(Args({}));
  EXPECT_EQ(none.mode, Mode::Autoplay) << "a bare run is the autoplay, as --help says";
  EXPECT_NE(app::UsageText().find("none named: --autoplay"), std::string::npos);
  EXPECT_EQ(none.frames, 600);
  EXPECT_EQ(none.autoplay.seed, 12345u);

  app::RunOptions h = app::ParseArguments(Args({"--headless", "--frames", "7", "--seed", "0"}));
  EXPECT_EQ(h.mode, Mode::Headless);
  EXPECT_EQ(h.frames, 7);
  EXPECT_EQ(h.autoplay.seed, 0u);
  app::RunOptions w =
      app::ParseArguments(Args({"--window", "--offscreen", "--frames", "3", "--screenshot", "f.png", "--seed", "9"}));
  EXPECT_EQ(w.window.frames, 3);
  EXPECT_TRUE(w.window.offscreen);
  EXPECT_EQ(w.window.screenshot, "f.png");
  EXPECT_EQ(w.window.seed, 9u);
  app::RunOptions s = app::ParseArguments(Args({"--soak", "5", "--draw", "--seed", "4294967295"}));
  EXPECT_EQ(s.soak.plays, 5);
  EXPECT_TRUE(s.soak.draw);
  EXPECT_EQ(s.soak.seed, 4294967295u);
  app::RunOptions r = app::ParseArguments(
      Args({"--rate", "--stage", "2", "--cap", "2.5", "--family", "line", "--family", "u", "--show", "line 0deg +0"}));
  EXPECT_EQ(r.mode, Mode::Rate);
  EXPECT_EQ(r.rate.onlyStage, 2);
  EXPECT_FLOAT_EQ(r.rate.maxPlaySeconds, 2.5f);
  EXPECT_EQ(r.rate.families, (std::vector<std::string>{"line", "u"}));
  EXPECT_EQ(r.rateShow, "line 0deg +0");
  app::RunOptions m = app::ParseArguments(Args({"--rate", "--merge", "a.json", "b.json", "--out", "c.json"}));
  EXPECT_EQ(m.rateMerge, (std::vector<std::string>{"a.json", "b.json"}));
  EXPECT_EQ(m.rate.outFile, "c.json");
  app::RunOptions g = app::ParseArguments(Args({"--gallery", "pics", "--stage", "1", "--columns", "3"}));
  EXPECT_EQ(g.mode, Mode::Gallery);
  EXPECT_EQ(g.gallery.dir, "pics");
  EXPECT_EQ(g.gallery.onlyStage, 1);
  EXPECT_EQ(g.gallery.columns, 3);
}

// A rating of one stage speaks of that stage only: the curve is not said to hold on stages that
// were not rated.
TEST(RunArguments, OneStageRatedSaysTheCurveHoldsOnThatStage) {
  const nlohmann::json one = {{"stages", {{{"stage", 3}, {"solution", "Win"}, {"tap", "Lose"}}}}};
  const std::string table = app::FormatRatingTable(one);
  EXPECT_NE(table.find("the difficulty curve holds on stage3\n"), std::string::npos) << table;
  EXPECT_EQ(table.find("every stage"), std::string::npos) << table;
  nlohmann::json two = one;
  two["stages"].push_back({{"stage", 1}, {"solution", "Win"}, {"tap", "Lose"}});
  EXPECT_NE(app::FormatRatingTable(two).find("the difficulty curve holds on every stage\n"), std::string::npos);
}

// Output to a pipe: each log line is there when it is logged, so a reader sees the plain lines
// and the errors (unbuffered) in the order they happened. A broken first stage gives an error
// after the start-up lines.
TEST(ProgramOutput, PlainLinesReachAPipeInOrderWithErrors) {
  testing_support::TempDir assets;
  fs::copy(QUORVEL_ASSETS_SOURCE_DIR, assets.path(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  std::ofstream(assets.path() / "scenes" / "stage1.json", std::ios::trunc) << "{\"objects\": [";
  // Its own stored preferences: progress kept by the user's plays would start it at a later stage.
  testing_support::TempDir data;
  const std::string command = "QUORVEL_ASSETS='" + assets.path().string() + "' XDG_DATA_HOME='" + data.path().string() +
                              "' '" WALLBREAK_PROGRAM "' --headless --frames 5 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<std::string> lines;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, pipe)) lines.emplace_back(buf);
  ASSERT_EQ(::pclose(pipe), 0);
  auto first = [&](const std::string& start) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind(start, 0) == 0) return static_cast<long>(i);
    return -1L;
  };
  std::string all;
  for (auto& l : lines) all += l;
  ASSERT_GE(first("CheckLoadedStage"), 0) << all;
  // Logged once, by the stage changer's loading task that awaited the load.
  const std::string failed = "[error] Unhandled error in an asynchronous task: DataError: Loading scene 'stage1' failed";
  ASSERT_GE(first(failed), 0) << all;
  EXPECT_EQ(all.find("[error] Loading scene"), std::string::npos) << "logged twice:\n" << all;
  EXPECT_LT(first("RuntimeInitializer"), first("CheckLoadedStage")) << all;
  EXPECT_EQ(first("loaded:MainScene"), first("CheckLoadedStage") + 1) << all;
  EXPECT_LT(first("loaded:MainScene"), first(failed)) << all;
}

// --rate --write-shortest: the shortest win the rating played goes into the stage's info file
// beside its name and idea, and the game's stars then measure against it.
TEST(ProgramOutput, RateWritesTheShortestWinIntoTheInfoFile) {
  testing_support::TempDir assets;
  fs::copy(QUORVEL_ASSETS_SOURCE_DIR, assets.path(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const fs::path info = assets.path() / "scenes" / "stage3.info.json";
  const nlohmann::json before = nlohmann::json::parse(std::ifstream(info));
  testing_support::TempDir data;
  const std::string command = "QUORVEL_ASSETS='" + assets.path().string() + "' XDG_DATA_HOME='" + data.path().string() +
                              "' '" WALLBREAK_PROGRAM "' --rate --stage 3 --quick --family line --write-shortest 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string all;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, pipe)) all += buf;
  ASSERT_EQ(::pclose(pipe), 0) << all;
  EXPECT_NE(all.find("stage3: shortestWin "), std::string::npos) << all;
  const nlohmann::json after = nlohmann::json::parse(std::ifstream(info));
  EXPECT_EQ(after.value("name", ""), before.value("name", "?"));
  EXPECT_EQ(after.value("idea", ""), before.value("idea", "?"));
  ASSERT_TRUE(after.contains("shortestWin")) << after.dump();
  // No longer than the stored solution, which wins.
  float solution = 0;
  const std::vector<std::vector<float>> pts = app::LoadSolution(3);
  for (size_t i = 1; i < pts.size(); ++i)
    solution += std::hypot(pts[i][0] - pts[i - 1][0], pts[i][2] - pts[i - 1][2]);
  EXPECT_GT(after["shortestWin"].get<float>(), 0);
  EXPECT_LE(after["shortestWin"].get<float>(), solution + 0.01f);
}

} // namespace
