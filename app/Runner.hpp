#pragma once
// The program's runs: the window, headless runs of a number of frames, and autoplay.
#include <string>
#include <vector>

namespace app {

// Registers every module's types; safe to call more than once.
void RegisterAllTypes();

int Main(const std::vector<std::string>& args);

} // namespace app
