#pragma once
// The stages of the build: their numbers (from the build list, "stage1", "stage2", ...) and their
// names (assets/scenes/stageN.info.json, {"name": "...", "idea": "..."}, when there is one).
#include <string>
#include <vector>

#include "game/Track.hpp"

namespace StageList {

// The stage numbers of the build list, ascending.
std::vector<int> Numbers();
// The highest stage number of the build (0 when the build has no stage).
int Last();
// The name from the stage's info file; "Stage N" when there is none. A broken info file is
// reported (naming the file) and the fallback is used.
std::string Name(int stage);
// "Stage N" or "Stage N · Name" for the screen.
std::string Title(int stage);
// The same for a stage of track `t`: an Endless stage's name from its info file, else the pack's
// name for it, else "Endless N"; its title "Endless N" or "Endless N · Name".
std::string Name(int stage, track::Id t);
std::string Title(int stage, track::Id t);

} // namespace StageList
