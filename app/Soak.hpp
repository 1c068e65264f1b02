#pragma once
// Long play: many headless plays of the bundled stages with random strokes through the real game
// flow (draw, play, win or lose, next stage or restart), watching for errors and memory growth.
#include <cstdint>
#include <string>

#include "engine/render/GlObjects.hpp"

namespace app {

struct SoakOptions {
  int plays = 1000;
  uint32_t seed = 1;
  float maxPlaySeconds = 40; // game seconds before a play counts as undecided
  int lastStage = 0;         // a game ends after this stage (0: the last stage of the build)
  bool verbose = false;      // print the game's log lines too
  // Draw every frame into a hidden window (one GL context for the whole soak) and count the live
  // GL objects: at the first play of each game and between games, after the engine has gone.
  bool draw = false;
  int drawWidth = 180, drawHeight = 320;
};

struct SoakReport {
  int plays = 0, wins = 0, losses = 0, undecided = 0, games = 0;
  int errorLines = 0;
  std::string firstError;
  long rssStartKb = 0, rssEndKb = 0; // resident set after the first game and at the end
  // With draw: live GL objects at the first play of the first and of the last game, and between
  // games (after the first game's engine and after the last one's).
  bool drawn = false;
  eng::GlObjectCounts glStart, glEnd, glIdleStart, glIdleEnd;
  std::string drawError; // why nothing was drawn
};

SoakReport RunSoak(const SoakOptions& options);
std::string FormatSoakReport(const SoakReport& r);

// The resident set size of this process, in KiB (0 where it cannot be read).
long ResidentKb();

// A hash of every active object's name and transform in the loaded scenes (determinism checks).
uint64_t HashWorld();

} // namespace app
