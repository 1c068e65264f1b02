#include "app/Autoplay.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/GameConfig.hpp"
#include "app/Runner.hpp"
#include "app/WindowRun.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Registry.hpp"
#include "engine/core/RunningEngine.hpp"
#include "engine/core/SceneData.hpp"
#include "engine/core/Time.hpp"
#include "engine/input/Camera.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/RectTransformUtility.hpp"
#include "game/GameManager.hpp"
#include "game/StageChanger.hpp"
#include "game/StageResult.hpp"
#include "game/Stars.hpp"
#include "game/StrokeGuard.hpp"

using namespace eng;

namespace app {
namespace {

const char* StateName(GameManager::State s) {
  switch (s) {
  case GameManager::State::Init:
    return "Init";
  case GameManager::State::Play:
    return "Play";
  case GameManager::State::Win:
    return "Win";
  case GameManager::State::Lose:
    return "Lose";
  }
  return "?";
}

// Registered instances without the accessor's error line when they are not there (yet).
Ref<StageChanger> Changer() { return FindObjectOfType<StageChanger>(); }
Ref<GameManager> Manager() { return FindObjectOfType<GameManager>(); }

bool StageReady(int stage) {
  Ref<StageChanger> c = Changer();
  Ref<GameManager> g = Manager();
  if (!c || !g || c->isLoading()) return false;
  Scene s = c->loadedStage();
  return s.isValid() && s.name() == "stage" + std::to_string(stage) && g->StateType() == GameManager::State::Init;
}

} // namespace

Vector2 ScreenCenterOf(const GameObject& g) {
  auto* rt = dynamic_cast<const RectTransform*>(&g.transform());
  if (!rt) {
    Vector3 p = Camera::main() ? Camera::main()->WorldToScreenPoint(g.transform().position()) : Vector3(0);
    return {p.x, p.y};
  }
  Vector3 c[4];
  rt->GetWorldCorners(c);
  Vector3 mid = (c[0] + c[2]) * 0.5f;
  Vector3 s = RectTransformUtility::WorldToScreenPoint(nullptr, mid);
  return {s.x, s.y};
}

bool ClickObject(const GameObject& g, int startFrame, int pointerId) {
  if (!g.activeInHierarchy()) return false;
  Vector2 at = ScreenCenterOf(g);
  auto& script = ScriptedPointerInput::Get();
  script.At(startFrame, {PointerSample::Phase::Down, pointerId, at});
  script.At(startFrame + 1, {PointerSample::Phase::Up, pointerId, at});
  return true;
}

namespace {

// A click on the next-stage button through the pointer path.
bool ClickNextStage() {
  Ref<ShowNextStage> show = FindObjectOfType<ShowNextStage>();
  if (!show || !show->ButtonNextStage) return false;
  return ClickObject(show->ButtonNextStage->gameObject());
}

} // namespace

std::vector<int> StagesInBuild() {
  // The running engine's build list, or without one the project file it would read.
  std::vector<std::string> scenes;
  if (const ProjectSettings* settings = RunningEngineSettings())
    scenes = settings->buildScenes;
  else if (std::string file = Assets::PathOf("project.json"); std::filesystem::exists(file))
    scenes = ProjectSettings::Load(file).buildScenes;
  std::vector<int> out;
  for (auto& name : scenes) {
    if (name.rfind("stage", 0) != 0) continue;
    try {
      size_t used = 0;
      int n = std::stoi(name.substr(5), &used);
      if (used == name.size() - 5) out.push_back(n);
    } catch (const std::exception&) {
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::vector<float>> LoadSolution(int stage) {
  std::string rel = "scenes/stage" + std::to_string(stage) + ".solution.json";
  Json j = SceneBuilder::ReadFile(rel);
  if (!j.contains("points") || !j["points"].isArray())
    throw DataError(rel + ": expected {\"points\": [[x, y, z], ...]}");
  std::vector<std::vector<float>> pts;
  for (auto& p : j["points"]) {
    if (!p.isArray() || p.size() != 3) throw DataError(rel + ": every point is [x, y, z]");
    pts.push_back({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
  }
  if (pts.empty()) throw DataError(rel + ": the stroke has no points");
  return pts;
}

bool StrokesAccepted() {
  Ref<StrokeGuard> guard = FindObjectOfType<StrokeGuard>();
  return !guard || guard->settled();
}

std::vector<StageOutcome> RunAutoplay(const AutoplayOptions& o) { return PlayAutoplay(o).outcomes; }

AutoplayRun PlayAutoplay(const AutoplayOptions& o) {
  ScratchDataDir data; // progress never leaks into or out of an autoplay
  EngineConfig config = GameEngineConfig();
  config.seed = o.seed;
  config.dataDir = data.path;
  config.scratchData = true; // the folder goes with the run: no disk flush, never made again
  Engine engine(config);
  Prefs::Reload(); // the preferences of this run's scratch folder
  AutoplayRun run;
  std::vector<StageOutcome>& out = run.outcomes;
  // A stage is ready to play once its loading sequence has ended ("Loaded stage"). A stage
  // opened by itself is there, with a stage changer that has taken it over, before the changer's
  // start step loads it again: a stroke begun then would be cleared by that reload.
  int loads = 0;
  struct Sink {
    int id;
    ~Sink() { Log::RemoveSink(id); }
  } sink{Log::AddSink([&](const LogEntry& e) {
    loads += e.level == LogLevel::Info && e.text == "Loaded stage";
    run.errorLines += e.level == LogLevel::Error;
  })};
  // Each failure is one error line; the stages are played and the table printed whatever fails.
  bool screenshots = !o.screenshotDir.empty();
  if (screenshots) {
    std::error_code ec;
    std::filesystem::create_directories(o.screenshotDir, ec);
    if (ec) {
      Log::Error("no screenshots: cannot make the folder " + o.screenshotDir + ": " + ec.message());
      screenshots = false;
    }
  }
  if (screenshots) {
    std::string error;
    if (!OpenHeadlessDrawing(540, 960, &error)) {
      Log::Error("no screenshots: " + error);
      screenshots = false;
    }
  }
  int loadsWanted = 1;
  std::vector<int> stages = o.onlyStage ? std::vector<int>{o.onlyStage} : StagesInBuild();
  const bool started = StartGame(engine, o.onlyStage);
  const int maxFrames = static_cast<int>(o.maxStageSeconds * 60);
  for (size_t i = 0; started && i < stages.size(); ++i) {
    int stage = stages[i];
    StageOutcome oc;
    oc.stage = stage;
    const int errorsBefore = run.errorLines;
    if (!engine.RunUntil([&] { return loads >= loadsWanted && StageReady(stage); }, 600)) {
      // A load that failed has said why; one that never ended says so here.
      if (run.errorLines == errorsBefore) Log::Error("stage" + std::to_string(stage) + " did not load in 600 frames");
      oc.result = "NotLoaded";
      out.push_back(oc);
      break;
    }
    engine.RunUntil(StrokesAccepted, 120);
    // The stroke: each solution point one frame after the other, two frames apart.
    std::vector<Vector3> pts;
    if (o.tap) {
      std::vector<std::vector<float>> sol;
      try {
        sol = LoadSolution(stage);
      } catch (const DataError&) {
        sol = {{0, 0, 0}};
      }
      pts.push_back({sol[0][0], sol[0][1], sol[0][2]});
    } else {
      try {
        for (auto& p : LoadSolution(stage)) pts.emplace_back(p[0], p[1], p[2]);
      } catch (const DataError& e) {
        Log::Error(e.what()); // played with a tap, so the stage still gets a row
        pts = {Vector3(0)};
      }
    }
    int64_t startFrame = Time::frameCount();
    double startTime = Time::time();
    ScriptedPointerInput::Get().StrokeWorld(0, pts, 0, 2);
    // The game manager found once, not every frame; again only if it went.
    Ref<GameManager> g = Manager();
    engine.RunUntil(
        [&] {
          if (!g.isAlive()) g = Manager();
          return g && (g->StateType() == GameManager::State::Win || g->StateType() == GameManager::State::Lose);
        },
        maxFrames);
    if (!g.isAlive()) g = Manager();
    oc.result = g ? StateName(g->StateType()) : "NotLoaded";
    if (oc.result == "Play" || oc.result == "Init") oc.result = "Undecided";
    oc.frames = Time::frameCount() - startFrame;
    oc.seconds = Time::time() - startTime;
    if (oc.result == "Win") oc.stars = stars::OfCurrentWall(stage);
    out.push_back(oc);
    // The solution is there to win and the tap to lose: anything else is a failure of the run.
    const char* expected = o.tap ? "Lose" : "Win";
    if (oc.result != expected)
      Log::Error("stage" + std::to_string(stage) + ": " + oc.result + (o.tap ? " with a tap" : " with its solution") +
                 ", not " + expected);

    // Let the result show for a moment (and the debris fly) before the screenshot.
    engine.RunFrames(30);
    if (screenshots) {
      std::string file = o.screenshotDir + "/stage" + std::to_string(stage) + ".png";
      std::string error;
      if (SaveScreenshot(file, &error))
        Log::Info("screenshot " + file);
      else
        Log::Error("screenshot " + file + ": " + error);
    }
    if (i + 1 == stages.size()) break;
    // On to the next stage: the next-stage button after a win; after a loss there is none to
    // press, so the autoplay asks the stage changer itself.
    loadsWanted = loads + 1;
    if (oc.result == "Win" && ClickNextStage()) continue;
    if (Ref<StageChanger> c = Changer()) c->OnNextStage();
  }
  if (!started && !stages.empty()) out.push_back({stages.front(), "NotLoaded", 0, 0});
  // Let the last frame's destruction and pending loads settle.
  engine.RunFrames(2);
  if (o.printTable) std::fputs(FormatOutcomeTable(out).c_str(), stdout);
  return run;
}

bool AutoplayRun::ok() const { return !outcomes.empty() && errorLines == 0; }

std::string FormatOutcomeTable(const std::vector<StageOutcome>& outcomes) {
  std::string s = "\nstage     result      frames   seconds  stars\n";
  char line[128];
  int wins = 0;
  for (auto& o : outcomes) {
    const std::string stars = o.stars > 0 ? std::to_string(o.stars) : "-";
    std::snprintf(line, sizeof line, "stage%-4d %-10s %7lld %9.2f  %5s\n", o.stage, o.result.c_str(),
                  static_cast<long long>(o.frames), o.seconds, stars.c_str());
    s += line;
    wins += o.result == "Win";
  }
  std::snprintf(line, sizeof line, "%d of %zu stages won\n", wins, outcomes.size());
  s += line;
  return s;
}

} // namespace app
