/*
 * Works out the application's identifier and directories from the running engine's configuration,
 * the environment and the place of the stored preferences. The cache and screenshot directories
 * are created when asked for, and a failure raises IOError, so a returned path exists.
 */
#include "engine/platform/Application.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/Assets.hpp"
#include "engine/core/EngineConfig.hpp"
#include "engine/core/Errors.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/RunningEngine.hpp"

namespace eng {

std::string Application::identifier() {
  if (const EngineConfig* config = RunningEngineConfig()) return config->appId;
  return EngineConfig{}.appId;
}

std::string Application::temporaryCachePath() {
  // The first source that is set wins, and an empty variable counts as unset. The identifier is
  // left out under the engine's own data directory, but added under the shared places to keep
  // applications apart.
  std::filesystem::path dir;
  if (const EngineConfig* config = RunningEngineConfig(); config && !config->dataDir.empty())
    dir = std::filesystem::path(config->dataDir) / "cache";
  else if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x)
    dir = std::filesystem::path(x) / identifier();
  else if (const char* h = std::getenv("HOME"); h && *h)
    dir = std::filesystem::path(h) / ".cache" / identifier();
  else
    dir = std::filesystem::temp_directory_path() / identifier();
  // A directory that already exists is no error, so repeated calls succeed.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw IOError("temporary cache directory " + dir.string() + ": " + ec.message());
  return dir.string();
}

std::string Application::screenshotsPath() {
  const std::filesystem::path dir = std::filesystem::path(Prefs::filePath()).parent_path() / "screenshots";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw IOError("screenshots directory " + dir.string() + ": " + ec.message());
  return dir.string();
}

std::string Application::streamingAssetsPath() { return Assets::dir(); }

} // namespace eng
