/*
 * Carries the program from its command-line arguments to an exit code. Main parses the options,
 * answers help and version itself, checks the assets folder, sets up signals and types, and hands
 * over to the run for the chosen mode. The plain headless run stays here: it builds an engine,
 * loads the first scene through StartGame and steps a given number of frames. ScratchDataDir gives
 * a run its own preferences folder and first sweeps out those of dead processes, reading the
 * process id back from the folder name, so both sides must agree on that name.
 */
#include "app/Runner.hpp"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#if !defined(__EMSCRIPTEN__) // no SDL in the web build
#include <SDL.h>
#endif

#include "app/Autoplay.hpp"
#include "app/DriverCache.hpp"
#include "app/Gallery.hpp"
#include "app/GameConfig.hpp"
#include "app/Rating.hpp"
#include "app/ReplayRun.hpp"
#include "app/Showcase.hpp"
#include "app/Soak.hpp"
#include "app/StopSignals.hpp"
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
#include "game/GameManager.hpp"
#include "game/Register.hpp"
#include "game/StageChanger.hpp"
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
  // Checked before the loads below, since both branches take scenes.front(), which is undefined on
  // an empty list.
  if (scenes.empty()) {
    eng::Log::Error("the build list has no scenes (" + eng::Assets::PathOf("project.json") + ")");
    return false;
  }
  try {
    // With stage 7, "stage7" is loaded first, then the first build scene is added beside it and
    // made the active one. The additive mode matters: a plain second load would replace the stage.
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

namespace {
constexpr const char* kScratchPrefix = "wallbreak-run-";

// Scratch folders left by runs that were killed (SIGKILL leaves no time to remove them): named by
// a process of ours that is gone.
void RemoveLeftScratchFolders(const std::filesystem::path& dir) {
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // For "wallbreak-run-4242-Ab12Cd" the rest is "4242-Ab12Cd" and the dash is at 4, so the
    // digits before it are the process id. Names without the prefix, a dash or an id are left
    // alone.
    if (name.rfind(kScratchPrefix, 0) != 0) continue;
    const std::string rest = name.substr(std::strlen(kScratchPrefix));
    const size_t dash = rest.find('-');
    if (dash == std::string::npos || dash == 0) continue;
    pid_t pid = 0;
    auto r = std::from_chars(rest.data(), rest.data() + dash, pid);
    // The number must fill the whole stretch up to the dash, so "42x-..." is skipped. Zero and
    // negative ids are refused because kill() takes them to mean process groups, not one process.
    if (r.ec != std::errc() || r.ptr != rest.data() + dash || pid <= 0) continue;
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link fails the directory test and is not
    // followed. Folders of other users are passed over.
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    // Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH proves that
    // it is gone; EPERM, for one, means that it runs under another user.
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue; // alive, or not ours to ask
    std::error_code rm;
    // The separate error code keeps a failed removal from ending the loop, which stops once ec is
    // set.
    std::filesystem::remove_all(it->path(), rm);
  }
}
} // namespace

ScratchDataDir::ScratchDataDir() {
  // Never the user's folder: without a scratch folder the run does not start.
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec)
    throw std::runtime_error("no folder for this run's scratch data (" + ec.message() +
                             "): the run stops so that the player's stored preferences stay as they are; set TMPDIR "
                             "to a folder that can be written");
  RemoveLeftScratchFolders(dir);
  // Process 4242 asks for "wallbreak-run-4242-XXXXXX". The id between the dashes is what
  // RemoveLeftScratchFolders parses in a later run, so a change to this form must be made there
  // too.
  std::string pattern = (dir / (kScratchPrefix + std::to_string(::getpid()) + "-XXXXXX")).string();
  if (!MakeScratchFolder(pattern))
    throw std::runtime_error("cannot make a scratch folder for this run in " + dir.string() + ": " +
                             std::strerror(errno) +
                             "; the run stops so that the player's stored preferences stay as they are (set TMPDIR "
                             "to a folder that can be written)");
  path = pattern;
}

// Both steps run even if the first fails: the error code keeps remove_all from throwing out of a
// destructor. When the constructor throws, this does not run, as the object was never completed.
ScratchDataDir::~ScratchDataDir() {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  RemoveScratchFolder(path);
}

std::string AssetsFolderProblem() {
  const std::string& dir = eng::Assets::dir();
  const char* env = std::getenv("QUORVEL_ASSETS");
  // A variable that is set but empty counts as not set, and the message then leaves out its name.
  const bool named = env && *env;
  const std::string where = dir + (named ? " (QUORVEL_ASSETS)" : "");
  std::error_code ec;
  const auto folder = std::filesystem::status(dir, ec);
  std::string wrong;
  // The tests go from the folder to the file in it, and the first that fails gives the message. A
  // missing path is tested before ec because status() may set ec for it as well, which would turn
  // "does not exist" into "cannot be read".
  if (folder.type() == std::filesystem::file_type::not_found)
    wrong = "does not exist";
  else if (ec)
    wrong = "cannot be read: " + ec.message();
  else if (!std::filesystem::is_directory(folder))
    wrong = "is not a folder";
  else if (const auto list = std::filesystem::status(std::filesystem::path(dir) / "project.json", ec);
           list.type() == std::filesystem::file_type::not_found)
    wrong = "holds no project.json (the build list)";
  else if (ec)
    wrong = "cannot be read: " + ec.message();
  else if (!std::filesystem::is_regular_file(list))
    wrong = "holds a project.json that is not a file";
  if (wrong.empty()) return {};
  return "the assets folder " + where + " " + wrong +
         (named ? "; QUORVEL_ASSETS must name a folder of the game's assets"
                : "; none was found beside the program or where it was built or installed (QUORVEL_ASSETS can "
                  "name one)");
}

// Exit codes are 2 for bad arguments, 1 for a failed check or run and 0 for success, apart from
// the commands whose own code is passed on. Help is answered before the assets verdict is used, so
// it works without any assets.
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
  const std::string assetsProblem = AssetsFolderProblem();
  if (o.version) {
    std::printf("wallbreak %s\n", QUORVEL_VERSION);
    if (!assetsProblem.empty()) {
      // Flushed so that the version line comes out before the complaint when both streams go to
      // the same place.
      std::fflush(stdout);
      std::fprintf(stderr, "wallbreak: %s\n", assetsProblem.c_str());
      return 1;
    }
    std::printf("assets: %s\n", eng::Assets::dir().c_str());
    return 0;
  }
  // Every run reads the assets: without them it says so before it starts.
  if (!assetsProblem.empty()) {
    std::fprintf(stderr, "wallbreak: %s\n", assetsProblem.c_str());
    return 1;
  }
  // Before any thread starts: the stop signals get a thread of their own, and SDL keeps its
  // handlers out of the way.
#if !defined(__EMSCRIPTEN__)
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
#endif
  InstallStopSignals(o.mode == RunOptions::Mode::Window);
  // Soak draws only when asked to, and autoplay only when it has a folder for screenshots. The
  // driver cache is seen to before any of these runs begins.
  const bool draws = o.mode == RunOptions::Mode::Window || o.mode == RunOptions::Mode::Showcase ||
                     o.mode == RunOptions::Mode::Gallery || (o.mode == RunOptions::Mode::Soak && o.soak.draw) ||
                     (o.mode == RunOptions::Mode::Autoplay && !o.autoplay.screenshotDir.empty());
  if (draws) KeepDriverCacheUsable();
  RegisterAllTypes();
  // A replay takes precedence over the mode, which then only decides whether it is played
  // headless.
  if (!o.replay.empty()) return RunReplayCommand(o.replay, o.mode == RunOptions::Mode::Headless, o.replaySpeed, o.window);
  switch (o.mode) {
  case RunOptions::Mode::Window:
    return RunWindow(o.window);
  case RunOptions::Mode::Showcase:
    return RunShowcase(o.showcaseDir);
  case RunOptions::Mode::Rate:
    return RunRateCommand(o.rate, o.rateMerge, o.rateShow);
  case RunOptions::Mode::Gallery:
    return RunGalleryCommand(o.gallery);
  case RunOptions::Mode::Generate:
    return RunGenerateCommand(o.generate);
  case RunOptions::Mode::Soak: {
    SoakReport r = RunSoak(o.soak);
    std::fputs(FormatSoakReport(r).c_str(), stdout);
    // A soak that does not draw has no GL counts to compare. One that draws must have drawn and
    // ended on the counts it started with: 120 at the start and 121 at the end gives exit code 1
    // even with no error lines.
    const bool flat = !o.soak.draw || (r.drawn && r.glStart == r.glEnd && r.glIdleStart == r.glIdleEnd);
    return r.errorLines == 0 && flat ? 0 : 1;
  }
  case RunOptions::Mode::Autoplay:
    return PlayAutoplay(o.autoplay).ok() ? 0 : 1;
  case RunOptions::Mode::Headless:
    // Headless is the one mode that leaves the switch; the others return from inside it.
    break;
  }
  eng::EngineConfig config = GameEngineConfig();
  // The headless run has no seed option of its own here and takes the one held in the autoplay
  // options.
  config.seed = o.autoplay.seed;
  eng::Engine engine(config);
  if (!StartGame(engine)) return 1;
  engine.RunFrames(o.frames);
  return 0;
}

bool StageAtStart() {
  eng::Ref<StageChanger> c = eng::FindObjectOfType<StageChanger>();
  eng::Ref<GameManager> g = eng::FindObjectOfType<GameManager>();
  // Tested from left to right, so neither object is used before it is known to exist, and the
  // loaded stage is looked at only when no load is under way.
  return c && g && !c->isLoading() && c->loadedStage().isValid() && g->StateType() == GameManager::State::Init;
}

} // namespace app
