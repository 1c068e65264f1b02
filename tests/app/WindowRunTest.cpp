// The window run as the command line asks for it, in a hidden window of the offscreen driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/Runner.hpp"
#include "engine/core/Log.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

// --window --stage N opens stage N beside the base scene: the stage changer finds it there when
// it is created, takes its number and loads it afresh.
TEST(WindowRun, StageOpensThatStage) {
  app::RegisterAllTypes();
  // The window run saves the preferences when it closes: into a folder of the test's own, not
  // the user's.
  testing_support::TempDir data;
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string restore = old ? old : "";
  ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  LogCapture log;
  const int rc = app::Main({"wallbreak", "--window", "--offscreen", "--frames", "20", "--stage", "3"});
  if (old)
    ::setenv("XDG_DATA_HOME", restore.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
  for (auto& e : log.errorLines())
    if (e.rfind("cannot open the game window", 0) == 0) GTEST_SKIP() << e;
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(log.errorLines(), std::vector<std::string>{});
  const std::vector<std::string> lines = log.infoLines();
  auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
  EXPECT_EQ(at("loaded:stage3 Valid:True Loaded:True"), at("CheckLoadedStage") + 1);
  EXPECT_LT(at("CheckLoadedStage"), at("Loaded stage"));
  EXPECT_LT(at("Loaded stage"), static_cast<long>(lines.size()));
}

} // namespace
