#pragma once
// The program's runs: the window, headless runs of a number of frames, and autoplay.
#include <string>
#include <vector>

namespace eng {
class Engine;
}

namespace app {

// Registers every module's types; safe to call more than once.
void RegisterAllTypes();

int Main(const std::vector<std::string>& args);

// In a new engine: runs the start-up hooks (once per process) and loads the first scene of the
// build list. False, with the reason logged, when there is none or it cannot be loaded.
bool StartGame(eng::Engine& engine);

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
