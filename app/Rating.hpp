#pragma once
// The rating run: plays families of simple strokes on each stage through the real game flow
// and counts which win. A stage that a simple stroke wins is not much of a puzzle. The strokes
// are app/RatingStrokes.hpp and app/RatingFamilies.hpp, a play app/RatingPlay.hpp, the table
// app/RatingReport.hpp; this is the run over the stages and its command.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/RatingPlay.hpp"
#include "app/RatingReport.hpp"
#include "app/RatingStrokes.hpp"

namespace app {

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

// `wallbreak --rate ...` with its options as ParseArguments read them (`merge`: the files of
// --merge, `show`: the stroke of --show): runs, prints, writes. Exit code 0 when the curve holds,
// 3 when some stage breaks it, 1 on an error.
int RunRateCommand(const RateOptions& options, const std::vector<std::string>& merge, const std::string& show);

} // namespace app
