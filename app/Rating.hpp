#pragma once
// The rating run: plays families of simple strokes on each stage through the real game flow
// (a freshly loaded stage per play, the stroke as pointer input, physics, navigation and the win
// check) and counts which win. A stage that a simple stroke wins is not much of a puzzle. Every
// play is decided: one still going at the cap with nothing broken counts as held, a win.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"

namespace app {

// The stroke families, in table order. "random" is the seeded random curves.
const std::vector<std::string>& RatingFamilies();

// The ground of a stage seen from above (x, z): the boxes around its ground colliders and,
// when read from a stage, a grid of which cells have ground under them (so that rotated or
// odd-shaped ground is followed exactly, not by its box).
struct Board {
  struct Piece {
    float xMin, xMax, zMin, zMax;
  };
  std::vector<Piece> pieces;
  float cell = 0.25f;          // the grid's cell size, world units
  int columns = 0, rows = 0;   // the grid covers Extent() from its min corner
  std::vector<uint8_t> ground; // columns * rows, row-major from zMin; empty: the pieces decide
  bool onScreen = true;        // every corner is in the camera's view (set by SurveyStage)
  bool Contains(eng::Vector2 p) const;
  Piece Extent() const; // the rectangle around every piece
};

struct StrokeCase {
  std::string family;
  std::string name; // what the stroke is ("line 30deg +2", "circle T1 r2.5", ...)
  std::vector<eng::Vector3> points;
};

// Points along straight segments every `step` world units (the drawing finger's samples).
constexpr float kStrokeStep = 0.34f; // three samples per accepted point at MinInterval 1

// The finger's samples along a polyline (x, z): every corner, and points at most kStrokeStep apart.
std::vector<eng::Vector2> SamplePolyline(const std::vector<eng::Vector2>& corners);
// Points (x, z) as a stroke on the ground (y = 0).
std::vector<eng::Vector3> OnGround(const std::vector<eng::Vector2>& points);
// The longest run of consecutive points that lie over the ground.
std::vector<eng::Vector2> LongestStretchOnBoard(const Board& board, const std::vector<eng::Vector2>& points);
// printf-style formatting of up to three numbers, for stroke names and table cells.
std::string FormatNumbers(const char* format, double a, double b = 0, double c = 0);

// Every stroke of every family for a board and its targets (x, z). `quick` keeps a few strokes
// per family (spread over it) and 10 random ones. Deterministic for a given seed.
std::vector<StrokeCase> RatingStrokes(const Board& board, const std::vector<eng::Vector2>& targets, uint32_t seed,
                                      bool quick);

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

// Rates the stages and returns the rating document (the JSON written by --out):
// {"seed", "quick", "maxPlaySeconds", "stages": [{"stage", "board", "targets", "walkers", "budget",
// "breather", "fingerprint", "families": {name: {"wins", "tries", "held", "overBudget", "winners": [...],
// "heldStrokes": [...]}}, "randomRate", "solution", "solutionShifted": {"+x", "-x", "+z", "-z"}, "tap",
// "shortestWin" (the length of the shortest winning stroke played; absent
// when none won), "search" (app/Search.hpp), "plays", "errorLines", "firstError", "breaks": [...]}]}.
nlohmann::json RunRating(const RateOptions& options);

// A fingerprint of the stage's scene file: a stored rating made from another version of the
// stage has another.
std::string StageFingerprint(int stage);

// The stages of several rating documents in one (a later entry for a stage replaces an earlier).
nlohmann::json MergeRatings(const std::vector<nlohmann::json>& docs);

// The table of a rating document: one row per stage, then the curve rules each stage breaks.
std::string FormatRatingTable(const nlohmann::json& doc);

// `wallbreak --rate ...` with its options as ParseArguments read them (`merge`: the files of
// --merge, `show`: the stroke of --show): runs, prints, writes. Exit code 0 when the curve holds,
// 3 when some stage breaks it, 1 on an error.
int RunRateCommand(const RateOptions& options, const std::vector<std::string>& merge, const std::string& show);

} // namespace app
