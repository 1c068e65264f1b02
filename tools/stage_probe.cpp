// Tries strokes on one stage, quickly, to find its solution: loads the stage scene on its own,
// draws the stroke straight into a wall manager, starts the walkers as the game does, and steers
// them to the nearest whole target every frame until every walker rests (Win) or a target breaks
// (Lose). It prints the outcome and where each walker ended, so that a stroke can be adjusted.
//
// With PROBE_TRACE set it also prints each walker's position and planned velocity twice a second.
//
// This is a search aid, not the proof: the solution a stage ships with is checked by the real
// game flow (the autoplay and tests/game/StagesTest.cpp).
//
// Usage: kUsage below (`stage_probe --help`). Exit status 0 won, 1 lost or undecided, 2 bad input
// (said on the standard error).
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Autoplay.hpp"
#include "app/Rating.hpp"
#include "app/Runner.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Registry.hpp"
#include "engine/core/Time.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/navigation/Navigation.hpp"
#include "engine/spline/Spline.hpp"
#include "game/BreakableObject.hpp"
#include "game/GameManager.hpp"
#include "game/MoveObject.hpp"
#include "game/StageChanger.hpp"
#include "game/wall/WallManager.hpp"

using namespace eng;

namespace {

constexpr const char* kUsage =
    "usage: stage_probe N STROKE [--quiet]      plays STROKE, ground points \"x,z x,z ...\", on stage N\n"
    "       stage_probe N --solution [--quiet]  the stroke of assets/scenes/stageN.solution.json\n"
    "       stage_probe N --tap [--quiet]       the solution's first point alone: no wall\n"
    "       stage_probe N --game STROKE         through the real game flow (base scene, pointer input\n"
    "                                           sampled as the rating run does); STROKE is \"x,z ...\",\n"
    "                                           --solution, or a rating stroke's name (\"line 30deg +2\")\n"
    "       stage_probe --help\n"
    "Prints the outcome and where each walker and target ended. PROBE_TRACE=1 also traces the\n"
    "walkers twice a second. Exit status: 0 won, 1 lost or undecided, 2 bad input.\n";

// Bad input: said on the standard error with a pointer to the usage, exit status 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

int ParseStage(const std::string& s) {
  int n = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size() || n < 1)
    throw UsageError("the stage '" + s + "' is not a stage number (1, 2, ...)");
  return n;
}

std::vector<Vector3> ReadSolution(int stage) {
  const std::string path = Assets::PathOf("scenes/stage" + std::to_string(stage) + ".solution.json");
  std::ifstream in(path);
  if (!in) throw UsageError("stage " + std::to_string(stage) + " has no solution file (" + path + ")");
  std::stringstream ss;
  ss << in.rdbuf();
  std::vector<Vector3> pts;
  try {
    nlohmann::json doc = nlohmann::json::parse(ss.str());
    for (auto& p : doc.at("points")) pts.emplace_back(p.at(0).get<float>(), p.at(1).get<float>(), p.at(2).get<float>());
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
  if (pts.empty()) throw std::runtime_error(path + ": the solution has no points");
  return pts;
}

// One ground point "x,z": two finite numbers and nothing else.
Vector3 ParsePoint(const std::string& tok, const std::string& stroke) {
  const char* p = tok.c_str();
  char* end = nullptr;
  const float x = std::strtof(p, &end);
  bool ok = end != p && *end == ',';
  float z = 0;
  if (ok) {
    const char* q = end + 1;
    z = std::strtof(q, &end);
    ok = end != q && *end == '\0' && std::isfinite(x) && std::isfinite(z);
  }
  if (!ok) throw UsageError("'" + tok + "' in the stroke \"" + stroke + "\" is not a ground point x,z");
  return {x, 0, z};
}

std::vector<Vector3> ParseStroke(const std::string& s) {
  std::vector<Vector3> pts;
  std::istringstream in(s);
  std::string tok;
  while (in >> tok) pts.push_back(ParsePoint(tok, s));
  if (pts.empty()) throw UsageError("the stroke \"" + s + "\" has no points");
  return pts;
}

// Points every kStrokeStep along the polyline, as a finger gives them.
std::vector<Vector3> Resample(const std::vector<Vector3>& pts) {
  std::vector<Vector3> out{pts.front()};
  for (size_t i = 1; i < pts.size(); ++i) {
    const float len = glm::length(pts[i] - pts[i - 1]);
    const int n = std::max(1, static_cast<int>(std::ceil(len / app::kStrokeStep)));
    for (int k = 1; k <= n; ++k) out.push_back(pts[i - 1] + (pts[i] - pts[i - 1]) * (static_cast<float>(k) / n));
  }
  return out;
}

int PlayGame(int stage, const std::string& what) {
  std::vector<Vector3> pts;
  if (what == "--solution") {
    pts = Resample(ReadSolution(stage));
  } else if (what.find(',') != std::string::npos) {
    pts = Resample(ParseStroke(what));
  } else {
    app::Board board;
    std::vector<Vector2> targets;
    std::string error;
    if (!app::SurveyStage(stage, board, targets, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    for (auto& c : app::RatingStrokes(board, targets, 12345, false))
      if (c.name == what) pts = c.points;
    if (pts.empty()) throw UsageError("no rating stroke is named '" + what + "' (nor is it \"x,z ...\" or --solution)");
  }
  // A probe keeps no progress: the player's stored preferences stay as they are.
  app::ScratchDataDir data;
  EngineConfig config;
  config.consoleLog = false;
  config.dataDir = data.path;
  Engine engine(config);
  SceneManager::LoadScene("stage" + std::to_string(stage));
  SceneManager::SetActiveScene(SceneManager::LoadScene("MainScene", LoadSceneMode::Additive));
  LogCapture capture;
  engine.RunUntil(
      [&] {
        Ref<StageChanger> c = FindObjectOfType<StageChanger>();
        return c && !c->isLoading() && capture.Contains("Loaded stage");
      },
      600);
  // The input guard lets no stroke draw until the stage has settled, as for a player.
  engine.RunUntil(app::StrokesAccepted, 120);
  ScriptedPointerInput::Get().StrokeWorld(0, pts, 0, 1);
  auto state = [] { return FindObjectOfType<GameManager>()->StateType(); };
  engine.RunUntil([&] { return state() == GameManager::State::Win || state() == GameManager::State::Lose; },
                  static_cast<int>(pts.size()) + 2 + 40 * 60);
  const char* names[] = {"Init", "Play", "Win", "Lose"};
  std::printf("stage%d %s frames %lld\n", stage, names[static_cast<int>(state())],
              static_cast<long long>(Time::frameCount()));
  for (auto& m : FindObjectsOfType<MoveObject>()) {
    Vector3 p = m->transform().position();
    std::printf("  %s at (%.2f, %.2f) stop %d\n", m->gameObject().name().c_str(), p.x, p.z, m->IsStop ? 1 : 0);
  }
  for (auto& b : FindObjectsOfType<BreakableObject>()) {
    Vector3 p = b->transform().position();
    std::printf("  %s at (%.2f, %.2f) broken %d\n", b->gameObject().name().c_str(), p.x, p.z, b->IsBreak() ? 1 : 0);
  }
  return state() == GameManager::State::Win ? 0 : 1;
}

int Probe(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() < 2) throw UsageError(args.empty() ? "a stage and a stroke are needed" : "a stroke is needed");
  const int stage = ParseStage(args[0]);
  const std::string& mode = args[1];
  if (mode == "--game") {
    if (args.size() != 3) throw UsageError("--game takes one stroke");
    app::RegisterAllTypes();
    return PlayGame(stage, args[2]);
  }
  if (args.size() > 3 || (args.size() == 3 && args[2] != "--quiet"))
    throw UsageError("unexpected '" + args.back() + "' after the stroke");
  if (mode.starts_with("-") && mode != "--solution" && mode != "--tap" && mode.find(',') == std::string::npos)
    throw UsageError("unknown option '" + mode + "'");
  const bool quiet = args.size() == 3;
  // The stroke is read before the stage loads: a typo costs nothing.
  const std::vector<Vector3> stroke =
      mode == "--solution" || mode == "--tap" ? std::vector<Vector3>{} : ParseStroke(mode);
  app::RegisterAllTypes();
  app::ScratchDataDir data; // no stored preferences of the user's are read or written
  EngineConfig config;
  config.consoleLog = !quiet;
  config.dataDir = data.path;
  Engine engine(config);
  LogCapture capture;
  Scene scene = SceneManager::LoadScene("stage" + std::to_string(stage));
  // The game loads stages asynchronously, which builds their navigation meshes on arrival; a
  // scene loaded at once here gets its mesh built explicitly.
  if (!NavMesh::SceneHasMesh(scene) && !NavMesh::Rebuild(scene)) {
    std::fprintf(stderr, "stage%d: no navigation mesh\n", stage);
    for (auto& l : capture.errorLines()) std::fprintf(stderr, "  %s\n", l.c_str());
  }

  Ref<GameObject> sys = GameObject::Create("WallSystem");
  Ref<Spline> spline = sys->AddComponent<Spline>();
  spline->AddNode(std::make_shared<SplineNode>(Vector3(0), Vector3(0.001f, 0, 0)));
  spline->AddNode(std::make_shared<SplineNode>(Vector3(0), Vector3(0.001f, 0, 0)));
  Ref<WallManager> wm = sys->AddComponent<WallManager>();
  wm->Sprine = spline;
  wm->WallTemplate = Assets::LoadTemplate("Wall")->root().GetComponent<WallMesh>();
  engine.RunFrames(2);

  const bool fromFile = mode == "--solution" || mode == "--tap";
  std::vector<Vector3> pts = fromFile ? ReadSolution(stage) : stroke;
  if (mode == "--tap") pts.resize(1); // the solution's first point, lifted at once
  auto walkers = FindObjectsOfType<MoveObject>();
  auto targets = FindObjectsOfType<BreakableObject>();
  auto steer = [&] {
    for (auto& m : walkers) {
      Ref<BreakableObject> best;
      float bestD = std::numeric_limits<float>::max();
      for (auto& b : targets) {
        if (b->IsBreak()) continue;
        Vector3 d = m->transform().position() - b->transform().position();
        float sq = d.x * d.x + d.y * d.y + d.z * d.z;
        if (sq < bestD) bestD = sq, best = b;
      }
      if (best)
        m->SetTargetPosition(best->transform().position());
      else
        m->SetNoTarget();
    }
  };
  wm->ResetPath();
  for (auto& p : pts) {
    wm->AddPath(p);
    steer();
    engine.RunFrames(2);
  }
  wm->EndPath();
  for (auto& m : walkers) m->StartMove();
  for (auto& b : targets) b->InitStartPosition();
  int64_t start = Time::frameCount();
  std::string result = "Undecided";
  for (int f = 0; f < 60 * 60; ++f) {
    steer();
    bool all = true;
    for (auto& m : walkers) all = all && m->IsStop;
    bool broke = false;
    for (auto& b : targets) broke = broke || b->IsBreak();
    if (broke) {
      result = "Lose";
      break;
    }
    if (all) {
      result = "Win";
      break;
    }
    engine.Step();
    if (std::getenv("PROBE_TRACE") && f % 30 == 0)
      for (auto& m : walkers) {
        Ref<NavMeshAgent> a = m->GetComponent<NavMeshAgent>();
        Vector3 p = m->transform().position(), v = a->velocity();
        std::printf("  f%d %s (%.2f, %.2f) v (%.2f, %.2f) mesh %d on %d path %d move %d\n", f,
                    m->gameObject().name().c_str(), p.x, p.z, v.x, v.z, NavMesh::exists() ? 1 : 0,
                    a->isOnNavMesh() ? 1 : 0, a->hasPath() ? 1 : 0, m->IsMove() ? 1 : 0);
      }
  }
  std::printf("stage%d %s frames %lld wall %s colliders %zu\n", stage, result.c_str(),
              static_cast<long long>(Time::frameCount() - start), wm->WallMesh ? "yes" : "no",
              wm->WallMesh ? wm->WallMesh->Colliders.size() : size_t(0));
  for (auto& m : walkers) {
    Vector3 p = m->transform().position();
    std::printf("  %s at (%.2f, %.2f) stop %d\n", m->gameObject().name().c_str(), p.x, p.z, m->IsStop ? 1 : 0);
  }
  for (auto& b : targets) {
    Vector3 p = b->transform().position();
    std::printf("  %s at (%.2f, %.2f) broken %d\n", b->gameObject().name().c_str(), p.x, p.z, b->IsBreak() ? 1 : 0);
  }
  return result == "Win" ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
  try {
    return Probe(argc, argv);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "stage_probe: %s (stage_probe --help for usage)\n", e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stage_probe: %s\n", e.what());
  }
  return 2;
}
