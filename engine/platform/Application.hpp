#pragma once
// Where the application lives: its identifier and its directories.
//
// The identifier is the running engine's `EngineConfig::appId`, which the program sets when it
// makes its engine (the game: app/GameConfig.hpp). The engine has no game's identifier of its
// own: an engine with none set, and the calls with no engine running, use the neutral "eng.app".
#include <string>

namespace eng {

class Application {
public:
  // The application identifier (the Android package name), e.g. "org.example.game".
  static std::string identifier();
  // A directory for files the system may delete at any time (screenshots to share). Made on
  // first use: <data dir>/cache when the engine has a data directory, else the user's cache
  // directory ($XDG_CACHE_HOME or ~/.cache) followed by the identifier.
  static std::string temporaryCachePath();
  // The user's folder for pictures the game saves on request (screenshots): "screenshots" beside
  // the stored preferences ($XDG_DATA_HOME or ~/.local/share, then the identifier). Made on first use.
  static std::string screenshotsPath();
  // The read-only data files shipped with the application; on the desktop the assets directory.
  static std::string streamingAssetsPath();
};

} // namespace eng
