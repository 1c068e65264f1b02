#pragma once
// The game's two tracks of stages: the hand-made stages of the build list ("stage1", files in
// assets/scenes/) and the Endless pack ("endless1", files in assets/endless/). A stage is a track
// and a number; its scene and its info and solution files follow from them.
#include <string>
#include <string_view>

namespace track {

enum class Id { Stages, Endless };

// "stage" or "endless": the scene names' stem.
const char* Stem(Id t);
// "stage3", "endless3".
std::string SceneName(Id t, int stage);
// The stage's file below the assets folder: "scenes/stage3.info.json" for (Stages, 3,
// ".info.json"), "endless/endless3.solution.json" for (Endless, 3, ".solution.json").
std::string FileOf(Id t, int stage, std::string_view ending);

// The track of the stage being played: the stage changer's; Stages when there is none.
Id Playing();

} // namespace track
