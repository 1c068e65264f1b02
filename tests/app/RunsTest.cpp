// The program's runs as the command line asks for them: one stage through --stage N (every stage
// of the build list, with its solution and with a tap), the command lines that are refused, and
// the log as another program reads it through a pipe.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Autoplay.hpp"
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

TEST(RunArguments, StageIsRefusedWhereItDoesNotApplyOrNamesNoStage) {
  const std::string pastLast = std::to_string(app::StagesInBuild().back() + 1);
  const std::string noStage = "project.json) has no stage";
  struct Row {
    std::vector<std::string> args;
    std::vector<std::string> says; // the refusal begins with the first text and holds the others
  };
  const std::vector<Row> rows = {
      {{"--stage"}, {"--stage needs a value"}},
      {{"--autoplay", "--stage", "two"}, {"--stage: expected a whole number, got 'two'"}},
      {{"--autoplay", "--stage", "3x"}, {"--stage: expected a whole number, got '3x'"}},
      {{"--autoplay", "--stage", "0"}, {"--stage 0: the build list (", noStage + "0; its stages are 1 to"}},
      {{"--autoplay", "--stage", "-2"}, {"--stage -2: the build list (", noStage + "-2"}},
      {{"--window", "--stage", pastLast}, {"--stage " + pastLast + ": the build list (", noStage + pastLast}},
      {{"--headless", "--stage", "1"}, {"--stage: not for --headless", "--autoplay --stage N"}},
      {{"--stage", "1", "--soak", "5"}, {"--stage: not for --soak", "--window --stage N"}},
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
  ASSERT_GE(first("[error] Loading scene 'stage1' failed"), 0) << all;
  EXPECT_LT(first("RuntimeInitializer"), first("CheckLoadedStage")) << all;
  EXPECT_EQ(first("loaded:MainScene"), first("CheckLoadedStage") + 1) << all;
  EXPECT_LT(first("loaded:MainScene"), first("[error] Loading scene 'stage1' failed")) << all;
}

} // namespace
