// The window run: the game in an SDL window at 60 frames a second, played with mouse or touch.
#include <SDL.h>

#include <string>
#include <vector>

#include "app/Runner.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/window/Window.hpp"

namespace app {

int RunWindowMode(const std::vector<std::string>& args) {
  (void)args;
  eng::EngineConfig config;
  config.headless = false; // frames take the measured time
  eng::Engine engine(config);
  auto& window = engine.System<eng::WindowSystem>();
  eng::GlDeviceOptions options;
  std::string error;
  if (!window.Open(options, &error)) {
    eng::Log::Error("cannot open the game window: " + error);
    return 1;
  }
  engine.RunStartupHooks();
  auto& scenes = engine.settings().buildScenes;
  if (scenes.empty()) {
    eng::Log::Error("the build list has no scenes (assets/project.json)");
    return 1;
  }
  eng::SceneManager::LoadScene(scenes.front());
  uint64_t last = SDL_GetPerformanceCounter();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  while (!engine.quitRequested()) {
    uint64_t now = SDL_GetPerformanceCounter();
    float dt = static_cast<float>(static_cast<double>(now - last) / freq);
    last = now;
    // A long stall (a breakpoint, the window dragged) must not become one huge step.
    if (dt > 0.1f) dt = 0.1f;
    engine.Step(dt);
    window.Present();
  }
  return 0;
}

} // namespace app
