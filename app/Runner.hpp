#pragma once
// The program's runs: the window, headless runs of a number of frames, and autoplay.
#include <string>
#include <vector>

#include "app/Options.hpp"

namespace eng {
class Engine;
}

namespace app {

// Registers every module's types; safe to call more than once.
void RegisterAllTypes();

int Main(const std::vector<std::string>& args);

// What is wrong with the assets folder in use (eng::Assets::dir()), naming it and, when it comes
// from there, QUORVEL_ASSETS; empty when it is a folder that holds the build list (project.json).
std::string AssetsFolderProblem();

// In a new engine: runs the start-up hooks (once per process) and loads the first scene of the
// build list, or with `stage` > 0 that stage with the base scene beside it (the stage changer
// takes the stage over and loads a fresh copy at its start). False, with the reason logged,
// when there is no build list or the scene cannot be loaded.
bool StartGame(eng::Engine& engine, int stage = 0);
// True once a stage is loaded (no load under way) and its play has not begun: what a run waits
// for after StartGame or a restart before it draws.
bool StageAtStart();

// A fresh directory for the stored preferences of one run (autoplay, soak, rating, ...), removed
// at the end or when a signal stops the run. Raises std::runtime_error, saying why, when none can
// be made: such a run never falls back on the user's own folder.
struct ScratchDataDir {
  ScratchDataDir();
  ~ScratchDataDir();
  ScratchDataDir(const ScratchDataDir&) = delete;
  ScratchDataDir& operator=(const ScratchDataDir&) = delete;
  std::string path;
};

} // namespace app
