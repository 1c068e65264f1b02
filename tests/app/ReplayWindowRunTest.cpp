// `wallbreak --replay LINK` plays in the window (here a hidden one, at twice the speed) to the
// result the headless replay of the same link reaches; a bad link or a lone --speed is refused.
#include <gtest/gtest.h>

#include <string>

#include "app/Autoplay.hpp"
#include "game/ReplayLink.hpp"
#include "tests/common/RunCommand.hpp"

namespace {

using testing_support::Ran;
Ran RunProgram(const std::string& args) {
  return testing_support::RunCommand(std::string(WALLBREAK_PROGRAM) + " " + args);
}

} // namespace

TEST(ReplayWindowRun, PlaysTheLinkInTheWindowAsHeadless) {
  // Stage 2's solution, a point every two frames from frame 30: a win.
  replay::Record r;
  r.stage = 2;
  r.seed = 12345;
  r.version = "0.1";
  r.platform = "test";
  uint32_t frame = 30;
  for (auto& p : app::LoadSolution(2)) {
    r.points.push_back({frame, p[0], p[1], p[2]});
    frame += 2;
  }
  r.liftFrame = frame;
  r.result = replay::Result::Win;
  r.resultFrame = 1; // not the frame it reaches: the runs say so
  const std::string link = "'" + replay::EncodeLink(r) + "'";

  const Ran headless = RunProgram("--replay " + link + " --headless");
  ASSERT_NE(headless.out.find("replay of stage2 (0.1, test): win at frame "), std::string::npos) << headless.out;
  EXPECT_NE(headless.out.find("the same result as recorded, on another frame"), std::string::npos) << headless.out;
  EXPECT_EQ(headless.code, 0);

  // In the window: the stage is won, and never lost on the way.
  const Ran window = RunProgram("--replay " + link + " --offscreen --frames 900 --speed 2");
  EXPECT_EQ(window.code, 0) << window.out;
  EXPECT_NE(window.out.find("Stage Clear!"), std::string::npos) << window.out;
  EXPECT_EQ(window.out.find("Stage Game Over!"), std::string::npos) << window.out;

  const Ran bad = RunProgram("--replay 'wallbreak://replay/1/2/3' --offscreen --frames 10");
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.out.find("wallbreak: --replay: replay link:"), std::string::npos) << bad.out;
  const Ran speedAlone = RunProgram("--window --speed 2");
  EXPECT_EQ(speedAlone.code, 2);
  EXPECT_NE(speedAlone.out.find("--speed: needs --replay"), std::string::npos) << speedAlone.out;
}
