// The window run as the command line asks for it, in a hidden window of the offscreen driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/Runner.hpp"
#include "engine/core/Log.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

// Runs the window run with XDG_DATA_HOME in `data`; the caller skips when no window opens.
int RunWindowed(const testing_support::TempDir& data, const std::vector<std::string>& args) {
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string restore = old ? old : "";
  ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  const int rc = app::Main(args);
  if (old)
    ::setenv("XDG_DATA_HOME", restore.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
  return rc;
}

bool NoWindow(const LogCapture& log) {
  for (auto& e : log.errorLines())
    if (e.rfind("cannot open the game window", 0) == 0) return true;
  return false;
}

// --window --stage N opens stage N beside the base scene: the stage changer finds it there when
// it is created, takes its number and loads it afresh.
TEST(WindowRun, StageOpensThatStage) {
  app::RegisterAllTypes();
  // The window run saves the preferences when it closes: into a folder of the test's own, not
  // the user's.
  testing_support::TempDir data;
  LogCapture log;
  const int rc = RunWindowed(data, {"wallbreak", "--window", "--offscreen", "--frames", "20", "--stage", "3"});
  if (NoWindow(log)) GTEST_SKIP() << "no window here";
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(log.errorLines(), std::vector<std::string>{});
  const std::vector<std::string> lines = log.infoLines();
  auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
  EXPECT_EQ(at("loaded:stage3 Valid:True Loaded:True"), at("CheckLoadedStage") + 1);
  EXPECT_LT(at("CheckLoadedStage"), at("Loaded stage"));
  EXPECT_LT(at("Loaded stage"), static_cast<long>(lines.size()));
}

// F12 down and up within one event pump (a tap shorter than a frame) takes one screenshot; the
// key's repeats while held take none.
TEST(WindowRun, AnF12TapShorterThanAFrameTakesOneScreenshot) {
  app::RegisterAllTypes();
  testing_support::TempDir data;
  LogCapture log;
  std::thread presser([] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // A while after the window system starts: the window is open by then (the run listens for the
    // key from then on), and the game is starting or playing its first frames.
    while (!SDL_WasInit(SDL_INIT_VIDEO) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    SDL_Event e{};
    e.key.keysym.scancode = SDL_SCANCODE_F12;
    e.key.keysym.sym = SDLK_F12;
    for (auto [type, repeat] : {std::pair{SDL_KEYDOWN, 0}, std::pair{SDL_KEYUP, 0}, std::pair{SDL_KEYDOWN, 1}}) {
      e.type = type;
      e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.key.repeat = static_cast<Uint8>(repeat);
      SDL_PushEvent(&e);
    }
  });
  const int rc = RunWindowed(data, {"wallbreak", "--window", "--offscreen", "--frames", "3000"});
  presser.join();
  if (NoWindow(log)) GTEST_SKIP() << "no window here";
  EXPECT_EQ(rc, 0);
  std::vector<std::string> shots;
  for (const std::string& l : log.infoLines())
    if (l.rfind("screenshot ", 0) == 0) shots.push_back(l.substr(11));
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_TRUE(std::filesystem::is_regular_file(shots[0])) << shots[0];
  EXPECT_EQ(std::filesystem::path(shots[0]).parent_path().parent_path().parent_path(), data.path());
}

} // namespace
