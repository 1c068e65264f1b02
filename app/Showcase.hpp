#pragma once
// Pictures of the finished game for the README, drawn by the program on the offscreen GL
// context: a cleared stage (banner and fireworks), the stage select, the ending, and the
// phone-portrait profile with its notch and gesture bar painted in.
#include <string>

namespace app {

// Writes clear.png, stage-select.png, ending.png and phone-portrait.png into `dir`. Returns the
// process exit code.
int RunShowcase(const std::string& dir);

} // namespace app
