#pragma once
// The certification of a generated stage: a candidate layout becomes a stage only when the game
// itself, played headless, says it is one. The checks, cheapest first: the layout rules; a tap
// in the middle loses; the search finds a winning stroke (its shortest sets the wall budget,
// `budgetFactor` times its length, so that longer cheap recipes do not fit); that stroke wins
// under the budget and still wins drawn 0.5 off along x and z; a tap where it begins loses; a
// quick sweep of every family wins nothing; the search under the budget finds a win, and the
// plays it needed (the measured difficulty) fall in the asked band; no stroke of any family of
// the whole rating wins and under 1 % of its random curves do. Every play must end with a result
// (a win or a loss the game decides, no error line). A rejected candidate says why, by reason.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Generate.hpp"
#include "app/StageScene.hpp"
#include "app/RatingPlay.hpp"

namespace app {

struct CertifyOptions {
  int minDifficulty = 1, maxDifficulty = 1000000; // the band of the search's plays to its first win
  float budgetFactor = 1.05f;
  float maxRandomRate = 0.01f; // random curves must win less often than this
  SearchOptions find{3, 40, 12, 3, 1, 0, 1};    // the search for the solution, without a budget
  SearchOptions measure{6, 50, 12, 3, 1, 0, 1}; // the search that measures, under the budget
  uint32_t seed = 12345;                        // the engine's and the random curves' seed
  int stage = 9001;                             // the stage number the candidate plays under
};

// The reasons a candidate is rejected, in the order of the checks.
const std::vector<std::string>& RejectReasons();

struct Certified {
  bool accepted = false;
  std::string reason; // one of RejectReasons() when rejected
  std::string detail; // what failed ("dashes d1 l2 wins", ...)
  Layout layout;      // with its budget when one was set
  std::vector<eng::Vector3> solution;
  int difficulty = -1;   // the measuring search's plays to its first win
  float shortestWin = 0; // the solution's length
  int plays = 0;
  double seconds = 0;
};

// Certifies a layout. With `solution` given, the first search is skipped and that stroke is the
// solution (the budget: the layout's own, or the factor times its length).
Certified Certify(const Layout& candidate, const CertifyOptions& options,
                  const std::vector<eng::Vector3>* solution = nullptr);

// A scene and the stroke that plays it, as the rating entry for a scene given by its text: the
// result of one play on a freshly loaded copy under `stage`.
PlayResult PlayScene(const std::string& sceneText, const std::vector<eng::Vector3>& stroke, int stage = 9001);

struct GenerateOptions {
  uint32_t seed = 12345; // the first candidate's seed
  int count = 1;         // candidates: seeds seed .. seed + count - 1
  std::string outDir;    // where the candidates' files go; empty: nothing written
  int newest = -1;       // ElementOrder() index of the newest element; -1: by the seed
  bool certify = true;   // false: write the layouts only
  CertifyOptions certifyOptions;
};

// `wallbreak --generate`: for each seed, a layout, its certification, and in `outDir` the files
// candidateS.json, .info.json, .solution.json when it is accepted and candidateS.result.json
// always (written last: a seed with a result is done, and a run started again skips it). Prints
// a line per seed and the rejections by reason. Exit code 0, 1 on an error.
int RunGenerateCommand(const GenerateOptions& options);

// What a result file holds: {"seed", "accepted", "reason", "detail", "difficulty", "plays", "seconds"}.
nlohmann::json ResultJson(uint32_t seed, const Certified& c);

} // namespace app
