#pragma once
// Writing the rating's findings into a stage's info file (assets/scenes/stageN.info.json, the
// file the stage select and the stars read): the fields already there are kept, in their order.
#include <nlohmann/json.hpp>
#include <string>

namespace app {

// Sets "shortestWin" (world units, rounded to 0.01) in stage `stage`'s info file, writing it
// aside and renaming it over the old one. A stage without an info file gets one naming it
// "Stage N". False with `error` (naming the file) when the file is not a JSON object, the figure
// is not a positive length, or the file cannot be written.
bool WriteShortestWin(int stage, float length, std::string* error = nullptr);

// The shortest winning wall a rating document's stage entry holds: the search's shortest
// ("search"."shortestLength") or the shortest winning stroke of the plays ("shortestWin"),
// whichever is shorter; 0 when it has neither.
float ShortestWinOf(const nlohmann::json& stageEntry);

} // namespace app
