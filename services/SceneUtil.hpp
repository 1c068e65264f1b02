#pragma once
// Scene helpers: whether a scene is loaded, additive loading and unloading as tasks, and paths
// of the streaming assets (the read-only data files shipped with the application).
#include <string>

#include "engine/core/Task.hpp"

namespace Quorvel {

class SceneManagerUtil {
public:
  // False also for a name that is no scene of the application.
  static bool IsLoadedScene(const std::string& name);
};

class SceneManagerUtilAsync {
public:
  // Loads `name` beside the loaded scenes; completes when the load has finished. Raises
  // ArgumentError when the scene is not in the build list.
  static eng::Task<> AddScene(std::string name);
  // Unloads the scene `name`; completes when the unload has finished. Raises ArgumentError when
  // no scene of that name is loaded.
  static eng::Task<> UnloadScene(std::string name);
};

class StreamingAssetUtil {
public:
  // The streaming-assets directory joined with `relativePath`.
  static std::string GetPath(const std::string& relativePath);
};

} // namespace Quorvel
