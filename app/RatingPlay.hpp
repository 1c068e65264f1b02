#pragma once
// One play of a stroke on a stage through the real game flow (a freshly loaded stage per play,
// the stroke as pointer input, physics, navigation and the win check), and the survey of a
// stage's board and targets. Every play is decided: one still going at the cap with nothing
// broken counts as held, a win.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/RatingStrokes.hpp"
#include "engine/core/Math.hpp"

namespace app {

// The adversary's search (app/Search.hpp): its bounds and seed.
struct SearchOptions {
  int restarts = 6;          // independent searches, each from its own start
  int playsPerRestart = 300; // each restart's bound
  int population = 12;       // strokes per generation
  int elite = 3;             // the best of a generation, which the next is drawn around
  int jobs = 1;              // worker processes (1: in this process)
  double secondsPerStage = 0; // a wall-clock bound on the whole search of a stage; 0: none
  uint32_t seed = 12345;      // with the stage's number: each stage searched its own way
};

struct RateOptions {
  int onlyStage = 0; // 0: every stage of the build list
  bool quick = false;
  uint32_t seed = 12345;             // the engine's seed for every play, and the random strokes' seed
  // Game seconds after the lift a play may take: a play still going then, with nothing broken,
  // counts as held (won), as a survival clock of that length would decide it. On a stage with a
  // survival clock the cap is the clock's length and 3 s more: the game decides every play.
  float maxPlaySeconds = 40;
  std::vector<std::string> families; // empty: every family; else only these (the solution and tap always)
  std::string outFile;               // empty: no JSON file
  bool printTable = true;
  bool progress = false; // a line on stderr per stage
  bool writeShortest = false; // the shortest win found into each stage's info file (app/StageInfo.hpp)
  bool walkerFamilies = true; // the walker-centred families (app/RatingFamilies.hpp) besides the others
  bool search = false;        // the adversary's search too
  SearchOptions searchOptions;
  std::function<void()> beforeLoad; // runs in every new engine before the stage loads (tests: inline scenes)
};

struct PlayResult {
  // "Win", "Lose", "NotStarted" (the stroke never started play) or "NotLoaded". A play still
  // going at the cap with nothing broken is a "Win" with `held` set.
  std::string result;
  bool held = false;
  int64_t frames = 0;     // from the first stroke sample to the result
  int64_t playFrames = 0; // from the lift to the result
  int walkers = 0, walkersAtRest = 0; // at the end
  float walked = 0; // how far the walkers got towards their nearest vase, 0 to 1 on average
  int errorLines = 0;
  std::string firstError;
};

// One play on a fresh engine: stage `stage` loaded beside the base scene, waited for until it
// has logged "Loaded stage", then `stroke` fed as a pointer stroke (one sample a frame; a single
// point is a tap) and the frames run until Win or Lose or the cap. The caller registers types.
PlayResult PlayStage(int stage, const std::vector<eng::Vector3>& stroke, const RateOptions& options);

// The stage's board (its ground colliders) and targets (its breakable objects), read from a
// freshly loaded copy. False with `error` when the stage does not load or has no ground.
// `beforeLoad` runs in the new engine before the stage loads (tests add inline scenes there).
bool SurveyStage(int stage, Board& board, std::vector<eng::Vector2>& targets, std::string& error,
                 const std::function<void()>& beforeLoad = {});

// Every play builds a new engine, which makes the generated textures anew; they depend on their
// name only, so a run of plays makes each once and hands every engine a copy.
void ShareGeneratedTextures();

} // namespace app
