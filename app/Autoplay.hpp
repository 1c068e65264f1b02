#pragma once
// Plays every stage in order through the real game flow: a scripted stroke through the pointer
// path, physics, navigation, the win check, and the next-stage button's click.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"

namespace app {

struct AutoplayOptions {
  bool tap = false; // a tap (no wall) instead of each stage's solution stroke
  uint32_t seed = 12345;
  float maxStageSeconds = 90; // game seconds a stage may take before it counts as undecided
  int onlyStage = 0;          // 0: every stage; n: stage n only
  std::string screenshotDir;  // empty: none; else a PNG of each stage's last frame
  bool printTable = true;
};

struct StageOutcome {
  int stage = 0;
  std::string result; // "Win", "Lose", "Undecided", "NotLoaded"
  int64_t frames = 0; // frames from the stroke's first point to the result
  double seconds = 0; // game time from the stroke's first point to the result
  int stars = 0;      // the stars the clear earned (game/Stars.hpp); 0: not won
};

// The solution stroke of a stage: world points from assets/scenes/stageN.solution.json.
std::vector<std::vector<float>> LoadSolution(int stage);

// What an autoplay did: a row per stage played, and the error lines logged meanwhile.
struct AutoplayRun {
  std::vector<StageOutcome> outcomes;
  int errorLines = 0;
  // Every part of the run went through: some stage played and no error line (each failure logs
  // one). The program's exit code is 0 then.
  bool ok() const;
};

// Runs the whole autoplay in a fresh engine; the caller registers the types first. Each failure
// (a stage that does not load, is not won by its solution or not lost by the tap, a screenshot or
// its folder, a missing solution) is one error line, and the table is printed (printTable)
// whatever failed.
AutoplayRun PlayAutoplay(const AutoplayOptions& options);
std::vector<StageOutcome> RunAutoplay(const AutoplayOptions& options); // PlayAutoplay's rows
std::string FormatOutcomeTable(const std::vector<StageOutcome>& outcomes);

// The screen point of the middle of a user-interface element (or of an object, through the main camera).
eng::Vector2 ScreenCenterOf(const eng::GameObject& g);
// A click of pointer `pointerId` on the middle of `g` through the pointer path, `startFrame`
// frames from now; false when `g` is not active.
bool ClickObject(const eng::GameObject& g, int startFrame = 0, int pointerId = 0);

// Whether a stroke begun now would draw: the input guard (when loaded) has let the stage settle.
// A scripted player waits for it as a real one does.
bool StrokesAccepted();

// The stage numbers of the build list ("stage1", "stage2", ...), ascending.
std::vector<int> StagesInBuild();

} // namespace app
