#include "app/Runner.hpp"

#include <cstdio>
#include <string>

#include "engine/core/CoreTypes.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/anim/ParticleSystem.hpp"
#include "engine/navigation/Navigation.hpp"
#include "engine/physics/Physics.hpp"
#include "game/StageObjects.hpp"
#include "game/Register.hpp"
#include "services/Register.hpp"
#include "toolkit/Register.hpp"

namespace app {

void RegisterAllTypes() {
  eng::RegisterCoreTypes();
  eng::RegisterPhysicsTypes();
  eng::RegisterNavigationTypes();
  eng::RegisterAnimTypes();
  RegisterStageObjectTypes();
  toolkit_module::RegisterTypes();
  services_module::RegisterTypes();
  game_module::RegisterTypes();
}

namespace {
void Usage() {
  std::printf("usage: wallbreak [--headless] [--frames N] [--seed N]\n"
              "  --headless   run without a window, fixed frame time\n"
              "  --frames N   stop after N frames (headless)\n"
              "  --seed N     seed of the engine's random numbers\n");
}
} // namespace

int Main(const std::vector<std::string>& args) {
  int frames = 600;
  uint32_t seed = 12345;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= args.size()) throw std::runtime_error(a + " needs a value");
      return args[++i];
    };
    if (a == "--headless") {
    } else if (a == "--frames")
      frames = std::stoi(next());
    else if (a == "--seed")
      seed = static_cast<uint32_t>(std::stoul(next()));
    else if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      Usage();
      return 2;
    }
  }
  RegisterAllTypes();
  eng::EngineConfig config;
  config.seed = seed;
  eng::Engine engine(config);
  engine.RunStartupHooks();
  auto& scenes = engine.settings().buildScenes;
  if (scenes.empty()) {
    eng::Log::Error("the build list has no scenes (assets/project.json)");
    return 1;
  }
  try {
    eng::SceneManager::LoadScene(scenes.front());
  } catch (const std::exception& e) {
    eng::Log::Error(e.what());
    return 1;
  }
  engine.RunFrames(frames);
  return 0;
}

} // namespace app
