#pragma once
// What every engine the game makes starts from.
#include "engine/core/EngineConfig.hpp"

namespace app {

// The game's application identifier (its Android package name). It names the user's folders:
// the stored preferences and screenshots in $XDG_DATA_HOME/<id>, the cache in $XDG_CACHE_HOME/<id>;
// saved progress is found by it, so it never changes.
inline constexpr const char* kAppId = "com.quorvel.wallbreak";

// The engine's default configuration with the game's identifier.
inline eng::EngineConfig GameEngineConfig() {
  eng::EngineConfig config;
  config.appId = kAppId;
  return config;
}

} // namespace app
