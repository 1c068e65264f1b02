/*
 * Starts one stage in its own engine and steps it until a stroke can be drawn. The constructor
 * does the whole job: a log sink gathers the error count and the loaded flag, two scenes are
 * opened, and the game objects are polled. Failures it catches are logged as errors, so they reach
 * that sink and leave ready_ false.
 */
#include "app/StageBoot.hpp"

#include <algorithm>

#include "app/Autoplay.hpp"
#include "app/GameConfig.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "game/GameManager.hpp"
#include "game/StageChanger.hpp"

using namespace eng;

namespace app {

StageBoot::StageBoot(int stage, uint32_t seed, const std::function<void()>& beforeLoad) {
  EngineConfig config = GameEngineConfig();
  config.seed = seed;
  config.consoleLog = false;
  config.dataDir = data_.path;
  config.scratchData = true; // the folder goes with the run
  engine_ = std::make_unique<Engine>(config);
  Prefs::Reload();
  // Hooked up before the startup hooks and the scene loads, so errors logged by either are
  // counted. It captures this, which is why the destructor must take it out.
  sink_ = Log::AddSink([this](const LogEntry& e) {
    if (e.level == LogLevel::Error) {
      if (errorLines_++ == 0) firstError_ = e.text;
    } else if (e.text == "Loaded stage") {
      loaded_ = true;
    }
  });
  engine_->RunStartupHooks();
  if (beforeLoad) beforeLoad();
  const std::string name = "stage" + std::to_string(stage);
  const auto& scenes = engine_->settings().buildScenes;
  if (scenes.empty() || std::find(scenes.begin(), scenes.end(), name) == scenes.end()) {
    Log::Error(name + " is not in the build list (assets/project.json)");
    return;
  }
  try {
    // The stage first, then the base scene beside it: the stage changer takes the stage's
    // number at creation and loads a fresh copy of it at start.
    SceneManager::LoadScene(name);
    SceneManager::LoadScene(scenes.front(), LoadSceneMode::Additive);
    SceneManager::SetActiveScene(SceneManager::GetSceneByName(scenes.front()));
  } catch (const std::exception& e) {
    Log::Error(e.what());
    return;
  }
  // Tests the flag before searching for objects, and gives up with ready_ false if the conditions
  // are not met within 600 frames.
  ready_ = engine_->RunUntil(
      [&] {
        if (!loaded_) return false;
        Ref<StageChanger> c = FindObjectOfType<StageChanger>();
        Ref<GameManager> g = FindObjectOfType<GameManager>();
        return c && g && !c->isLoading() && c->loadedStage().isValid() && c->loadedStage().name() == name &&
               g->StateType() == GameManager::State::Init && StrokesAccepted();
      },
      600);
}

// The sink goes first, so lines logged during engine shutdown no longer change the counts.
StageBoot::~StageBoot() {
  Log::RemoveSink(sink_);
  engine_.reset();
}

Scene StageBoot::stageScene() const {
  Ref<StageChanger> c = FindObjectOfType<StageChanger>();
  return c ? c->loadedStage() : Scene{};
}

} // namespace app
