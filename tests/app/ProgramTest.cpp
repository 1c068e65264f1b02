// The program as a user first meets it: --version, an assets folder that cannot be used, a window
// asked for where there is no display, and the manual page against --help.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/Options.hpp"
#include "app/WindowRun.hpp"
#include "tests/common/EngineFixture.hpp"
#include "tests/common/RunCommand.hpp"
#include "tests/common/ScratchAssets.hpp"

namespace fs = std::filesystem;

namespace {

using testing_support::Ran;

// The program through the shell: `env` is put before it (VAR=value, or -u VAR), the run is
// stopped after 60 seconds, so a run that never ends fails here instead of hanging the suite.
Ran RunProgram(const std::string& env, const std::string& args) {
  return testing_support::RunCommand("env " + env + " timeout 60 '" WALLBREAK_PROGRAM "' " + args);
}

TEST(Program, VersionPrintsTheVersionAndTheAssetsInUse) {
  const Ran r = RunProgram("QUORVEL_ASSETS='" QUORVEL_ASSETS_SOURCE_DIR "'", "--version");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out, std::string("wallbreak " QUORVEL_VERSION "\nassets: " QUORVEL_ASSETS_SOURCE_DIR "\n"));
}

// Every run reads the assets: one that cannot stops at once, naming the folder it read and what
// is wrong with it; --version still says which version it is.
TEST(Program, AnAssetsFolderThatCannotBeUsedIsNamedAndEveryRunStops) {
  testing_support::TempDir tmp;
  const fs::path file = tmp.path() / "a-file";
  std::ofstream(file) << "not a folder";
  const fs::path empty = tmp.path() / "empty";
  fs::create_directories(empty);
  const struct {
    fs::path folder;
    std::string wrong;
  } folders[] = {
      {tmp.path() / "missing", "does not exist"},
      {file, "is not a folder"},
      {empty, "holds no project.json (the build list)"},
  };
  for (const auto& f : folders) {
    const std::string says = "wallbreak: the assets folder " + f.folder.string() + " (QUORVEL_ASSETS) " + f.wrong;
    for (const std::string args : {"--version", "--autoplay", "--autoplay --stage 1", "--soak 3", "--headless"}) {
      SCOPED_TRACE(f.folder.string() + " with " + args);
      const Ran r = RunProgram("TMPDIR='" + tmp.path().string() + "' QUORVEL_ASSETS='" + f.folder.string() + "'", args);
      EXPECT_EQ(r.code, 1) << r.out;
      EXPECT_NE(r.out.find(says + "; QUORVEL_ASSETS must name a folder of the game's assets\n"), std::string::npos)
          << r.out;
      if (args == "--version") {
        EXPECT_EQ(r.out.rfind("wallbreak " QUORVEL_VERSION "\n", 0), 0u) << r.out;
      }
    }
  }
}

TEST(Program, AWindowWithNoDisplayStopsSayingSo) {
  // Only DISPLAY, WAYLAND_DISPLAY and an SDL video driver named outright count.
  const struct {
    const char *display, *wayland, *driver;
    bool opens;
  } cases[] = {
      {nullptr, nullptr, nullptr, false},    {"", "", "", false},
      {":0", nullptr, nullptr, true},        {nullptr, "wayland-0", nullptr, true},
      {nullptr, nullptr, "offscreen", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.display ? c.display : "-") + " " + (c.wayland ? c.wayland : "-") + " " +
                 (c.driver ? c.driver : "-"));
    EXPECT_EQ(app::NoDisplayReason(c.display, c.wayland, c.driver).empty(), c.opens);
  }
  // The program: exit code 1 at once (not a hidden window that runs forever).
  testing_support::TempDir data;
  const std::string noDisplay = "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_DATA_HOME='" +
                                data.path().string() + "' QUORVEL_ASSETS='" QUORVEL_ASSETS_SOURCE_DIR "'";
  const Ran r = RunProgram(noDisplay, "--window");
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("[error] cannot open the game window: there is no display (neither DISPLAY nor "
                       "WAYLAND_DISPLAY is set); --window --offscreen runs the game in a hidden window"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(fs::exists(data.path() / "com.quorvel.wallbreak")) << "stopped before the game started";
  // A display named that does not answer: SDL's fallback is not taken for a window (an X display
  // number with no server's socket).
  int number = 900;
  while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number))) ++number;
  // (SDL has loaded the GL driver of its offscreen fallback by then, whose memory cannot be told
  // apart at exit: no leak check there, as for the hidden window below.)
  const Ran unreachable =
      RunProgram("-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:" + std::to_string(number) + " XDG_DATA_HOME='" +
                     data.path().string() + "' QUORVEL_ASSETS='" QUORVEL_ASSETS_SOURCE_DIR "' ASAN_OPTIONS=detect_leaks=0",
                 "--window");
  EXPECT_EQ(unreachable.code, 1) << unreachable.out;
  EXPECT_NE(unreachable.out.find("[error] cannot open the game window: "), std::string::npos) << unreachable.out;
  // Asked for, the hidden window still runs without a display.
  const Ran hidden = RunProgram(noDisplay + " ASAN_OPTIONS=detect_leaks=0", "--window --offscreen --frames 3");
  if (hidden.out.find("cannot open the game window") != std::string::npos) GTEST_SKIP() << hidden.out;
  EXPECT_EQ(hidden.code, 0) << hidden.out;
}

// --window --endless N starts the game at stage N of the pack; a stage the pack has not, or no
// pack, is refused before a window opens.
TEST(Program, EndlessStartsTheWindowAtThatPackStage) {
  testing_support::ScratchAssets assets;
  testing_support::TempDir data;
  const std::string env = "-u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME='" +
                          data.path().string() + "' QUORVEL_ASSETS='" + assets.dir() + "'";
  const Ran none = RunProgram(env, "--window --offscreen --frames 3 --endless 1");
  EXPECT_EQ(none.code, 2) << none.out;
  EXPECT_EQ(none.out.rfind("wallbreak: --endless: there is no Endless pack (" + assets.dir() + "/endless/pack.json)", 0), 0u)
      << none.out;
  assets.AddPack({1, 2});
  const Ran past = RunProgram(env, "--window --offscreen --frames 3 --endless 3");
  EXPECT_EQ(past.code, 2) << past.out;
  EXPECT_NE(past.out.find("--endless: expected a stage of the Endless pack (" + assets.dir() +
                          "/endless/pack.json): 1 to 2, got '3'"),
            std::string::npos)
      << past.out;
  const Ran r = RunProgram(env, "--window --offscreen --frames 20 --endless 2");
  if (r.out.find("cannot open the game window") != std::string::npos) GTEST_SKIP() << r.out;
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("Loaded stage\nEndless: endless2 of the pack\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("[error]"), std::string::npos) << r.out;
}

// The options a text names: "--stage", and in roff "\-\-stage".
std::set<std::string> OptionsIn(std::string text) {
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  std::set<std::string> out;
  const std::regex option(R"((^|[^-\w])(--[a-z][a-z-]*))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
    out.insert((*it)[2]);
  return out;
}

// The manual page is made from the table --help comes from; this catches a hand edit of either
// that the other does not follow, and a manual page left behind by the build.
TEST(Program, TheManualPageHasEveryOptionOfHelpWithItsRunsAndNoOther) {
  std::ifstream in(WALLBREAK_MANUAL);
  ASSERT_TRUE(in) << WALLBREAK_MANUAL;
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string manual = ss.str();
  const std::string help = app::UsageText();
  const std::set<std::string> helpOptions = OptionsIn(help);
  ASSERT_GE(helpOptions.size(), 25u) << help;
  EXPECT_EQ(OptionsIn(manual), helpOptions) << manual;
  // Each option's entry: its name, its help line, and the runs it goes with.
  EXPECT_NE(manual.find(".BI \\-\\-stage \" N\"\nStage N of the build list only"), std::string::npos) << manual;
  EXPECT_NE(manual.find("With \\%\\-\\-autoplay, \\%\\-\\-window, \\%\\-\\-rate or \\%\\-\\-gallery.\n"),
            std::string::npos)
      << manual;
  EXPECT_NE(manual.find(".B wallbreak \\-\\-soak\n.I N\n.RB [ \\-\\-draw ]\n"), std::string::npos) << manual;
  EXPECT_EQ(manual.find("SYNOPSIS-LINES"), std::string::npos);
  EXPECT_EQ(manual.find("OPTION-LINES"), std::string::npos);
  // --help speaks of the program, not of its sources.
  EXPECT_FALSE(std::regex_search(help, std::regex(R"(\.(hpp|cpp|h)\b|app/)"))) << help;
}

} // namespace
