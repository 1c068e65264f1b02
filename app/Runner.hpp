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

} // namespace app
