/*
 * Reads the mesh build settings from the running engine's project settings, one key at a time over
 * the struct's defaults.
 */
#include <string>

#include "engine/core/Log.hpp"
#include "engine/core/RunningEngine.hpp"
#include "engine/core/SceneData.hpp"
#include "engine/navigation/Navigation.hpp"

namespace eng {

NavMeshBuildSettings NavMeshBuildSettings::FromProject() {
  NavMeshBuildSettings s;
  const ProjectSettings* settings = RunningEngineSettings();
  if (!settings) return s;
  const Json& extra = settings->extra;
  if (!extra.isObject() || !extra.contains("navigation")) return s;
  const Json& n = extra["navigation"];
  auto read = [&](const char* key, float& v) {
    if (!n.contains(key)) return;
    // Written as !(value > 0) so that NaN is refused along with zero and negative numbers. A bad
    // key keeps its default and the remaining keys are still read.
    if (!n[key].isNumber() || !(n[key].get<float>() > 0)) {
      Log::Error(std::string("project.json: navigation.") + key + " must be a positive number; keeping " +
                 std::to_string(v));
      return;
    }
    v = n[key].get<float>();
  };
  read("cellSize", s.cellSize);
  read("cellHeight", s.cellHeight);
  read("agentRadius", s.agentRadius);
  read("agentHeight", s.agentHeight);
  read("agentMaxClimb", s.agentMaxClimb);
  read("agentMaxSlope", s.agentMaxSlope);
  return s;
}

} // namespace eng
