#include "app/Runner.hpp"

#include <cstdio>
#include <string>

#include "app/Autoplay.hpp"
#include "app/Gallery.hpp"
#include "app/Rating.hpp"
#include "app/Soak.hpp"
#include "app/WindowRun.hpp"
#include "engine/anim/Animator.hpp"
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
  // Engine parts first (later parts and the modules build on their types), then the modules.
  eng::RegisterCoreTypes();
  eng::RegisterRenderTypes();
  eng::RegisterDrawTypes();
  eng::RegisterMeshTypes();
  eng::RegisterSplineTypes();
  eng::RegisterPhysicsTypes();
  eng::RegisterNavigationTypes();
  eng::RegisterAnimTypes();
  eng::RegisterInputTypes();
  eng::RegisterUiTypes();
  toolkit_module::RegisterTypes();
  Quorvel::RegisterRenderToolkitTypes();
  services_module::RegisterTypes();
  game_module::RegisterTypes();
  RegisterAutoTilingType();
}

bool StartGame(eng::Engine& engine) {
  engine.RunStartupHooks();
  auto& scenes = engine.settings().buildScenes;
  if (scenes.empty()) {
    eng::Log::Error("the build list has no scenes (assets/project.json)");
    return false;
  }
  try {
    eng::SceneManager::LoadScene(scenes.front());
  } catch (const std::exception& e) {
    eng::Log::Error(e.what());
    return false;
  }
  return true;
}

namespace {
void Usage() {
  std::printf("usage: wallbreak [--window | --autoplay | --headless] [options]\n"
              "  --window          play in a window (the default where there is a display)\n"
              "  --autoplay        play every stage headless with its solution stroke; print the log and a table\n"
              "  --tap             with --autoplay: a tap (no wall) instead of the solution: every stage is lost\n"
              "  --stage N         with --autoplay: stage N only\n"
              "  --screenshots DIR with --autoplay: a PNG of each stage's last frame\n"
              "  --rate            rate every stage: which simple strokes win (--stage N, --out FILE, --quick,\n"
              "                    --family F, --cap SECONDS, --show STROKE, --merge FILE...); see app/Rating.hpp\n"
              "  --gallery DIR     each stage at its start with its solution drawn in, a PNG each, and a\n"
              "                    contact sheet DIR/stages.png (--stage N)\n"
              "  --soak N          N headless plays with random strokes; report errors and memory\n"
              "  --headless        run the first scene of the build list without a window\n"
              "  --frames N        with --headless: stop after N frames (default 600)\n"
              "  --seed N          seed of the engine's random numbers (default 12345)\n"
              "  window options:   --width N --height N --device NAME (phone-portrait, phone-landscape, plain)\n"
              "                    --offscreen --frames N --screenshot FILE\n");
}
} // namespace

int Main(const std::vector<std::string>& args) {
  for (auto& a : args)
    if (a == "--rate")
      return RunRateCommand(args);
    else if (a == "--gallery")
      return RunGalleryCommand(args);
  enum class Mode { Autoplay, Window, Headless, Soak } mode = Mode::Autoplay;
  SoakOptions soak;
  int frames = 600;
  AutoplayOptions autoplay;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= args.size()) throw std::runtime_error(a + " needs a value");
      return args[++i];
    };
    if (a == "--headless")
      mode = Mode::Headless;
    else if (a == "--autoplay")
      mode = Mode::Autoplay;
    else if (a == "--window")
      mode = Mode::Window;
    else if (a == "--tap")
      autoplay.tap = true;
    else if (a == "--soak") {
      mode = Mode::Soak;
      soak.plays = std::stoi(next());
    } else if (a == "--verbose")
      soak.verbose = true;
    else if (a == "--width" || a == "--height" || a == "--device" || a == "--screenshot")
      next(); // window options, read by ParseWindowOptions
    else if (a == "--offscreen") {
    } else if (a == "--stage")
      autoplay.onlyStage = std::stoi(next());
    else if (a == "--screenshots")
      autoplay.screenshotDir = next();
    else if (a == "--frames")
      frames = std::stoi(next());
    else if (a == "--seed")
      autoplay.seed = static_cast<uint32_t>(std::stoul(next()));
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
  if (mode == Mode::Window) return RunWindow(ParseWindowOptions(args));
  if (mode == Mode::Soak) {
    soak.seed = autoplay.seed;
    SoakReport r = RunSoak(soak);
    std::fputs(FormatSoakReport(r).c_str(), stdout);
    return r.errorLines == 0 ? 0 : 1;
  }
  if (mode == Mode::Autoplay) {
    auto outcomes = RunAutoplay(autoplay);
    return outcomes.empty() ? 1 : 0;
  }
  eng::EngineConfig config;
  config.seed = autoplay.seed;
  eng::Engine engine(config);
  if (!StartGame(engine)) return 1;
  engine.RunFrames(frames);
  return 0;
}

} // namespace app
