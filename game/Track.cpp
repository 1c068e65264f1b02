#include "game/Track.hpp"

#include <charconv>

#include "engine/core/SceneQueries.hpp"
#include "game/StageChanger.hpp"

namespace track {

const char* Stem(Id t) { return t == Id::Endless ? "endless" : "stage"; }

std::string SceneName(Id t, int stage) { return Stem(t) + std::to_string(stage); }

std::string FileOf(Id t, int stage, std::string_view ending) {
  return std::string(t == Id::Endless ? "endless/" : "scenes/") + SceneName(t, stage) + std::string(ending);
}

std::optional<Stage> Parse(std::string_view name) {
  for (Id t : {Id::Stages, Id::Endless}) {
    const std::string_view stem = Stem(t);
    if (name.size() <= stem.size() || name.substr(0, stem.size()) != stem) continue;
    const std::string_view digits = name.substr(stem.size());
    if (digits[0] == '0' || digits.size() > 6) return std::nullopt;
    int n = 0;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return std::nullopt;
    return Stage{t, n};
  }
  return std::nullopt;
}

Id Playing() {
  eng::Ref<StageChanger> c = eng::FindObjectOfType<StageChanger>();
  return c.isAlive() ? c->track() : Id::Stages;
}

} // namespace track
