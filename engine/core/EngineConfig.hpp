#pragma once
// How an engine starts (Engine's constructor), and the frame loop's clock that Time reads: apart
// from the engine class, so that code which only names them needs no more of it.
#include <cstdint>
#include <string>

#include "engine/core/SystemTable.hpp"

namespace eng {

struct EngineConfig {
  std::string assetsDir; // empty: the built-in assets directory
  std::string dataDir;   // user data (preferences); empty: the user's data directory
  // The application identifier, which names the user's data and cache folders: the program sets
  // its own. Unset, the neutral "eng.app" (also what serves with no engine running).
  std::string appId = "eng.app";
  bool headless = true;           // fixed frame time
  float frameTime = 1.0f / 60.0f; // seconds per frame in headless runs
  uint32_t seed = 12345;
  bool consoleLog = true;
  // The systems to make, in order; empty: the program's standard table (SystemTable::Standard()).
  SystemTable systems;
  // The data folder is scratch: made by the run and removed when it ends or is stopped. Saves
  // then skip the wait for the disk (nothing saved is read after the run), and a save never makes
  // the folder again: one found gone belongs to a run being stopped. Otherwise saves wait for
  // the disk (the file and its folder flushed) before they count as made, making the folder
  // when it is missing.
  bool scratchData = false;
};

// The frame loop's clock (Engine::clock, read by Time).
struct FrameClock {
  double time = 0, unscaledTime = 0, fixedTime = 0, accumulator = 0;
  float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1;
  int64_t frame = 0;
  bool inFixed = false;
};

} // namespace eng
