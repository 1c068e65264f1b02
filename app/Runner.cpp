#include "app/Runner.hpp"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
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

namespace {
void Usage(FILE* to) {
  std::fprintf(to,
               "usage: wallbreak [--window | --autoplay | --headless] [options]\n"
               "  --window          play in a window (the default where there is a display)\n"
               "  --autoplay        play every stage headless with its solution stroke; print the log and a table\n"
               "  --tap             with --autoplay: a tap (no wall) instead of the solution: every stage is lost\n"
               "  --stage N         with --autoplay: stage N only; with --window: start at stage N\n"
               "  --screenshots DIR with --autoplay: a PNG of each stage's last frame\n"
               "  --rate            rate every stage: which simple strokes win (--stage N, --out FILE, --quick,\n"
               "                    --family F, --cap SECONDS, --show STROKE, --merge FILE...); see app/Rating.hpp\n"
               "  --search          with --rate (or alone): the adversary's search too (--search-restarts N,\n"
               "                    --search-plays N, --search-jobs N, --search-seconds S); see app/Search.hpp\n"
               "  --gallery DIR     each stage at its start with its solution drawn in, a PNG each, and a\n"
               "                    contact sheet DIR/stages.png (--stage N)\n"
               "  --showcase DIR    pictures for the README: a clear, the stage select, the ending, a phone\n"
               "  --soak N          N headless plays with random strokes; report errors and memory\n"
               "  --draw            with --soak: draw every frame offscreen; report the live GL objects too\n"
               "  --headless        run the first scene of the build list without a window\n"
               "  --frames N        with --headless: stop after N frames (default 600)\n"
               "  --seed N          seed of the engine's random numbers (default 12345)\n"
               "  --version         print the version and the assets folder in use\n"
               "  window options:   --width N --height N --device NAME (phone-portrait, phone-landscape, plain)\n"
               "                    --offscreen --frames N --screenshot FILE\n");
}

int WholeNumber(const std::string& option, const std::string& value) {
  size_t used = 0;
  int v = 0;
  try {
    v = std::stoi(value, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != value.size()) throw UsageError(option + ": expected a whole number, got '" + value + "'");
  return v;
}

uint32_t Seed(const std::string& option, const std::string& value) {
  size_t used = 0;
  unsigned long long v = 0;
  try {
    v = value.empty() || value[0] == '-' ? 0 : std::stoull(value, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != value.size() || v > std::numeric_limits<uint32_t>::max())
    throw UsageError(option + ": expected a whole number from 0 to 4294967295, got '" + value + "'");
  return static_cast<uint32_t>(v);
}

// "1 to 10" for a run of numbers, else "1, 2, 5".
std::string StageList(const std::vector<int>& stages) {
  if (stages.empty()) return "none";
  bool run = stages.back() - stages.front() + 1 == static_cast<int>(stages.size());
  if (run && stages.size() > 2) return std::to_string(stages.front()) + " to " + std::to_string(stages.back());
  std::string s;
  for (int n : stages) s += (s.empty() ? "" : ", ") + std::to_string(n);
  return s;
}
} // namespace

RunOptions ParseArguments(const std::vector<std::string>& args) {
  RunOptions o;
  int stage = 0;
  bool stageGiven = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
      return args[++i];
    };
    if (a == "--headless")
      o.mode = RunOptions::Mode::Headless;
    else if (a == "--autoplay")
      o.mode = RunOptions::Mode::Autoplay;
    else if (a == "--window")
      o.mode = RunOptions::Mode::Window;
    else if (a == "--showcase") {
      o.mode = RunOptions::Mode::Showcase;
      o.showcaseDir = next();
    } else if (a == "--tap")
      o.autoplay.tap = true;
    else if (a == "--soak") {
      o.mode = RunOptions::Mode::Soak;
      o.soak.plays = WholeNumber(a, next());
    } else if (a == "--draw")
      o.soak.draw = true;
    else if (a == "--verbose")
      o.soak.verbose = true;
    else if (a == "--width" || a == "--height" || a == "--device" || a == "--screenshot")
      next(); // window options, read by ParseWindowOptions
    else if (a == "--offscreen") {
    } else if (a == "--stage") {
      stage = WholeNumber(a, next());
      stageGiven = true;
    } else if (a == "--screenshots")
      o.autoplay.screenshotDir = next();
    else if (a == "--frames")
      o.frames = WholeNumber(a, next());
    else if (a == "--seed")
      o.autoplay.seed = Seed(a, next());
    else if (a == "--version")
      o.version = true;
    else if (a == "--help" || a == "-h")
      o.help = true;
    else
      throw UsageError("unknown option " + a);
  }
  if (o.mode == RunOptions::Mode::Window) {
    try {
      o.window = ParseWindowOptions(args);
    } catch (const std::runtime_error& e) {
      throw UsageError(e.what());
    }
  }
  o.soak.seed = o.autoplay.seed;
  if (stageGiven) {
    if (o.mode == RunOptions::Mode::Headless)
      throw UsageError("--stage: not for --headless, which runs the first scene of the build list; play one stage "
                       "with --autoplay --stage N or --window --stage N");
    if (o.mode == RunOptions::Mode::Soak)
      throw UsageError("--stage: not for --soak, which plays every stage from the first; play one stage with "
                       "--autoplay --stage N or --window --stage N");
    std::vector<int> stages = StagesInBuild();
    if (std::find(stages.begin(), stages.end(), stage) == stages.end())
      throw UsageError("--stage " + std::to_string(stage) + ": the build list (" + eng::Assets::PathOf("project.json") +
                       ") has no stage" + std::to_string(stage) + "; its stages are " + StageList(stages));
    o.autoplay.onlyStage = stage;
    o.window.stage = stage;
  }
  return o;
}

int Main(const std::vector<std::string>& args) {
  // The rating and the gallery read their own options.
  for (auto& a : args)
    if (a == "--rate" || a == "--search")
      return RunRateCommand(args);
    else if (a == "--gallery")
      return RunGalleryCommand(args);
  RunOptions o;
  try {
    o = ParseArguments(args);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "wallbreak: %s\n", e.what());
    Usage(stderr);
    return 2;
  }
  if (o.help) {
    Usage(stdout);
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
