#pragma once
// The program's runs: the window, headless runs of a number of frames, and autoplay.
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Autoplay.hpp"
#include "app/Soak.hpp"
#include "app/WindowRun.hpp"

namespace eng {
class Engine;
}

namespace app {

// Registers every module's types; safe to call more than once.
void RegisterAllTypes();

// A command line the program refuses; the text names the option and why.
class UsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// What the command line asks for.
struct RunOptions {
  enum class Mode { Autoplay, Window, Headless, Soak, Showcase } mode = Mode::Autoplay;
  std::string showcaseDir;  // --showcase DIR
  AutoplayOptions autoplay; // --stage N lands in autoplay.onlyStage and window.stage
  WindowOptions window;
  SoakOptions soak;
  int frames = 600; // --headless
  bool help = false;
  bool version = false; // --version
};

// Reads the arguments (args[0] is the program). Raises UsageError for an unknown option, a
// missing or bad value, and --stage N where it does not apply (--headless, --soak) or where
// the build list (assets/project.json) has no stage N.
RunOptions ParseArguments(const std::vector<std::string>& args);

int Main(const std::vector<std::string>& args);

// In a new engine: runs the start-up hooks (once per process) and loads the first scene of the
// build list, or with `stage` > 0 that stage with the base scene beside it (the stage changer
// takes the stage over and loads a fresh copy at its start). False, with the reason logged,
// when there is no build list or the scene cannot be loaded.
bool StartGame(eng::Engine& engine, int stage = 0);

// A fresh directory for the stored preferences of one run (autoplay, soak), removed at the end;
// empty `path` when none could be made (the run then uses the user's directory).
struct ScratchDataDir {
  ScratchDataDir();
  ~ScratchDataDir();
  ScratchDataDir(const ScratchDataDir&) = delete;
  ScratchDataDir& operator=(const ScratchDataDir&) = delete;
  std::string path;
};

} // namespace app
