#include "app/Runner.hpp"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/Autoplay.hpp"
#include "app/Gallery.hpp"
#include "app/GameConfig.hpp"
#include "app/Rating.hpp"
#include "app/Showcase.hpp"
#include "app/Soak.hpp"
#include "app/WindowRun.hpp"
#include "engine/EngineTypes.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/CoreTypes.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/input/Camera.hpp"
#include "engine/mesh/MeshComponents.hpp"
#include "engine/navigation/Navigation.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/render/DrawTypes.hpp"
#include "engine/render/RenderTypes.hpp"
#include "engine/spline/Spline.hpp"
#include "engine/ui/UiTypes.hpp"
#include "game/Register.hpp"
#include "game/wall/AutoTiling.hpp"
#include "services/Register.hpp"
#include "toolkit/Register.hpp"
#include "toolkit/SpriteRenderFitCamera.hpp"

namespace app {

void RegisterAllTypes() {
  // One entry point per layer, each after the layers it builds on.
  eng::RegisterEngineTypes();
  Quorvel::RegisterToolkitTypes();
  services_module::RegisterServicesTypes();
  game_module::RegisterGameTypes();
}

bool StartGame(eng::Engine& engine, int stage) {
  engine.RunStartupHooks();
  auto& scenes = engine.settings().buildScenes;
  if (scenes.empty()) {
    eng::Log::Error("the build list has no scenes (assets/project.json)");
    return false;
  }
  try {
    if (stage > 0) {
      eng::SceneManager::LoadScene("stage" + std::to_string(stage));
      eng::SceneManager::LoadScene(scenes.front(), eng::LoadSceneMode::Additive);
      eng::SceneManager::SetActiveScene(eng::SceneManager::GetSceneByName(scenes.front()));
    } else {
      eng::SceneManager::LoadScene(scenes.front());
    }
  } catch (const std::exception& e) {
    eng::Log::Error(e.what());
    return false;
  }
  return true;
}

ScratchDataDir::ScratchDataDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "wallbreak-run-XXXXXX").string();
  if (::mkdtemp(pattern.data())) path = pattern;
}

ScratchDataDir::~ScratchDataDir() {
  std::error_code ec;
  if (!path.empty()) std::filesystem::remove_all(path, ec);
}

int Main(const std::vector<std::string>& args) {
  RunOptions o;
  try {
    o = ParseArguments(args);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "wallbreak: %s\n", e.what());
    std::fputs(UsageText().c_str(), stderr);
    return 2;
  }
  if (o.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("wallbreak %s\nassets: %s\n", QUORVEL_VERSION, eng::Assets::dir().c_str());
    return 0;
  }
  RegisterAllTypes();
  switch (o.mode) {
  case RunOptions::Mode::Window:
    return RunWindow(o.window);
  case RunOptions::Mode::Showcase:
    return RunShowcase(o.showcaseDir);
  case RunOptions::Mode::Rate:
    return RunRateCommand(o.rate, o.rateMerge, o.rateShow);
  case RunOptions::Mode::Gallery:
    return RunGalleryCommand(o.gallery);
  case RunOptions::Mode::Soak: {
    SoakReport r = RunSoak(o.soak);
    std::fputs(FormatSoakReport(r).c_str(), stdout);
    const bool flat = !o.soak.draw || (r.drawn && r.glStart == r.glEnd && r.glIdleStart == r.glIdleEnd);
    return r.errorLines == 0 && flat ? 0 : 1;
  }
  case RunOptions::Mode::Autoplay:
    return RunAutoplay(o.autoplay).empty() ? 1 : 0;
  case RunOptions::Mode::Headless:
    break;
  }
  eng::EngineConfig config = GameEngineConfig();
  config.seed = o.autoplay.seed;
  eng::Engine engine(config);
  if (!StartGame(engine)) return 1;
  engine.RunFrames(o.frames);
  return 0;
}

} // namespace app
