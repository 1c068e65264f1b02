/*
 * Builds scene names and asset paths from a track and stage number, so both share one stem, and
 * looks up the current track in the live StageChanger on each call.
 */
#include "game/Track.hpp"

#include "engine/core/SceneQueries.hpp"
#include "game/StageChanger.hpp"

namespace track {

const char* Stem(Id t) { return t == Id::Endless ? "endless" : "stage"; }

std::string SceneName(Id t, int stage) { return Stem(t) + std::to_string(stage); }

std::string FileOf(Id t, int stage, std::string_view ending) {
  return std::string(t == Id::Endless ? "endless/" : "scenes/") + SceneName(t, stage) + std::string(ending);
}

Id Playing() {
  eng::Ref<StageChanger> c = eng::FindObjectOfType<StageChanger>();
  return c.isAlive() ? c->track() : Id::Stages;
}

} // namespace track
