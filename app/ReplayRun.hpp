#pragma once
// `wallbreak --replay FILE-OR-LINK`: a replay link (or a file holding one, such as a share text or
// the history file) played in the window, or with --headless to its result, which is printed.
#include <cstdint>
#include <string>

#include "game/ReplayLink.hpp"

namespace app {

// The record of a link given on the command line, or of the first link in the file of that
// name. Raises replay::LinkError naming what is wrong, or std::runtime_error for a file that
// cannot be read, is too large or holds no link, and for a stage the build list does not have.
replay::Record ReadReplay(const std::string& fileOrLink);

struct ReplayOutcome {
  bool decided = false;
  replay::Result result = replay::Result::None;
  uint32_t frame = 0; // since the stage was ready
  int errorLines = 0;
};

// Plays `r` headless in an engine of its own (its seed, a scratch data folder) until its result
// or `maxFrames` frames after the stage was ready.
ReplayOutcome PlayReplayHeadless(const replay::Record& r, int maxFrames = 60 * 120);
// The printed lines of a headless replay: what it reached and what was recorded.
std::string FormatReplayOutcome(const replay::Record& r, const ReplayOutcome& o);

// The --replay run; returns the exit code (0: reached the recorded result; 1: another result,
// none, or an error line; 2: a bad link or file).
int RunReplayCommand(const std::string& fileOrLink, bool headless, int speed, const struct WindowOptions& window);

} // namespace app
