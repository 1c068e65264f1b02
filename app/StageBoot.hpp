#pragma once
// One stage in a fresh engine, as the game shows it: the stage scene opened beside the base
// scene, which the stage changer takes over and loads anew; ready once the stage changer has
// logged "Loaded stage" and the game waits for the stroke. Used by the rating run and the
// gallery, so that every play starts from the same freshly loaded stage.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/Runner.hpp"
#include "engine/core/Scene.hpp"

namespace eng {
class Engine;
}

namespace app {

class StageBoot {
public:
  // `beforeLoad` runs in the new engine before any scene loads (a renderer, for instance).
  StageBoot(int stage, uint32_t seed, const std::function<void()>& beforeLoad = {});
  ~StageBoot();
  StageBoot(const StageBoot&) = delete;
  StageBoot& operator=(const StageBoot&) = delete;

  bool ready() const { return ready_; }
  eng::Engine& engine() { return *engine_; }
  eng::Scene stageScene() const; // the stage copy the stage changer loaded
  int errorLines() const { return errorLines_; }
  const std::string& firstError() const { return firstError_; }

private:
  ScratchDataDir data_; // every play from a fresh install: no progress kept or read
  std::unique_ptr<eng::Engine> engine_;
  int sink_ = -1;
  bool loaded_ = false, ready_ = false;
  int errorLines_ = 0;
  std::string firstError_;
};

} // namespace app
