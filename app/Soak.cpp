#include "app/Soak.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

#include "app/Autoplay.hpp"
#include "app/GameConfig.hpp"
#include "app/Runner.hpp"
#include "app/WindowRun.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/render/GlDevice.hpp"
#include "engine/window/Window.hpp"
#include "game/GameManager.hpp"
#include "game/StageChanger.hpp"

using namespace eng;

namespace app {

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  // The file counts in pages, total size first, so the first number is read just to reach the
  // second. With 4096-byte pages, 2500 resident pages give 2500 * 4 = 10000 KiB.
  if (!(statm >> size >> resident)) return 0;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Each byte is folded in with an xor and a multiply, so the result depends on the order in which
// components are visited as well as on their values. Floats go in as raw bits: the smallest
// difference in a position changes the hash, and so does 0.0 against -0.0.
uint64_t HashWorld() {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  Engine::Get().ForEachActiveComponent([&](Component& c) {
    if (auto* t = dynamic_cast<Transform*>(&c)) {
      mix(t->gameObject().name().data(), t->gameObject().name().size());
      Vector3 p = t->position();
      Quaternion q = t->rotation();
      mix(&p, sizeof p);
      mix(&q, sizeof q);
    }
    return true;
  });
  return h;
}

namespace {

bool Decided() {
  Ref<GameManager> g = FindObjectOfType<GameManager>();
  return g && (g->StateType() == GameManager::State::Win || g->StateType() == GameManager::State::Lose);
}

} // namespace

SoakReport RunSoak(const SoakOptions& o) {
  SoakReport r;
  std::mt19937 rng(o.seed); // the soak's own choices; the engine keeps its own seeded source
  int errors = 0;
  std::string firstError;
  int sink = Log::AddSink([&](const LogEntry& e) {
    if (e.level != LogLevel::Error) return;
    if (errors++ == 0) firstError = e.text;
  });
  Log::SetConsole(o.verbose);
  std::unique_ptr<GlDevice> device; // with draw: the one window, handed from engine to engine
  // Mesa's software rasterizer (the offscreen driver's GL here) with its own threads takes
  // memory for them as it goes, up to about 2 GB here, which buries our own figure; rasterizing
  // on the calling thread keeps the resident set readable. LP_NUM_THREADS=N overrides.
  if (o.draw) ::setenv("LP_NUM_THREADS", "0", 0);
  bool stop = false; // a game that could not start: every next one would fail the same way
  while (r.plays < o.plays && !stop) {
    // One game: a fresh engine from the first stage to the last.
    ScratchDataDir data; // each game from a fresh install
    EngineConfig config = GameEngineConfig();
    config.seed = static_cast<uint32_t>(rng());
    config.consoleLog = o.verbose;
    config.dataDir = data.path;
    config.scratchData = true; // the folder goes with the run
    Engine engine(config);
    if (o.draw) {
      if (device) {
        r.glIdleEnd = CountGlObjects();
        if (r.games == 1) r.glIdleStart = r.glIdleEnd;
        engine.System<WindowSystem>().Adopt(std::move(device));
      } else if (!OpenHeadlessDrawing(o.drawWidth, o.drawHeight, &r.drawError)) {
        break;
      }
      r.drawn = true;
    }
    // A frame as the window run makes it: stepped, then shown, so the driver finishes its work.
    WindowSystem* window = o.draw ? &engine.System<WindowSystem>() : nullptr;
    auto runFrames = [&](int n) {
      for (int i = 0; i < n; ++i) {
        engine.Step();
        if (window) window->Present();
      }
    };
    auto runUntil = [&](bool (*done)(), int maxFrames) {
      for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        runFrames(1);
      }
      return done();
    };
    if (!StartGame(engine)) break; // it says why
    std::vector<int> stages = StagesInBuild();
    int last = stages.empty() ? 1 : stages.back();
    if (o.lastStage > 0) last = std::min(last, o.lastStage);
    ++r.games;
    bool firstPlay = true;
    while (r.plays < o.plays) {
      const int errorsBefore = errors;
      if (!runUntil(StageAtStart, 600)) {
        // A game whose first stage does not load plays nothing: so would every next one. A load
        // that failed has said why (one error line per failure); one that never ended says so.
        if (firstPlay) {
          if (errors == errorsBefore) Log::Error("soak: the first stage did not load in 600 frames");
          stop = true;
        }
        break;
      }
      runUntil(StrokesAccepted, 120);
      if (o.draw && firstPlay) {
        r.glEnd = CountGlObjects();
        if (r.games == 1) r.glStart = r.glEnd;
      }
      firstPlay = false;
      int stage = FindObjectOfType<StageChanger>()->stageNo();
      // A random stroke: 0 to 14 points over the ground, or a tap.
      std::uniform_real_distribution<float> coord(-9.0f, 9.0f);
      std::uniform_int_distribution<int> count(1, 14);
      std::vector<Vector3> pts;
      Vector3 p(coord(rng), 0, coord(rng));
      int n = count(rng);
      for (int i = 0; i < n; ++i) {
        pts.push_back(p);
        p += Vector3(coord(rng) * 0.3f, 0, coord(rng) * 0.3f);
      }
      ScriptedPointerInput::Get().StrokeWorld(0, pts, 0, 2);
      runUntil(Decided, static_cast<int>(o.maxPlaySeconds * 60));
      GameManager::State s = FindObjectOfType<GameManager>()->StateType();
      ++r.plays;
      if (s == GameManager::State::Win)
        ++r.wins;
      else if (s == GameManager::State::Lose)
        ++r.losses;
      else
        ++r.undecided;
      runFrames(10);
      // Next stage after a win (or, now and then, after a loss), else restart; after the last
      // stage, a new game.
      bool next = s == GameManager::State::Win || std::uniform_int_distribution<int>(0, 2)(rng) == 0;
      if (next && stage >= last) break;
      if (next)
        FindObjectOfType<StageChanger>()->OnNextStage();
      else
        FindObjectOfType<StageChanger>()->OnRestartStage();
    }
    runFrames(2);
    if (r.games == 1) r.rssStartKb = ResidentKb();
    if (o.draw) device = engine.System<WindowSystem>().ReleaseDevice();
  }
  // The last game's engine is gone: what is left in the context is what the soak leaked.
  if (device) r.glIdleEnd = CountGlObjects();
  r.rssEndKb = ResidentKb();
  r.errorLines = errors;
  r.firstError = firstError;
  Log::RemoveSink(sink);
  Log::SetConsole(true);
  return r;
}

std::string FormatSoakReport(const SoakReport& r) {
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "soak: %d plays in %d games: %d won, %d lost, %d undecided; %d error lines; resident %ld KiB after the "
                "first game, %ld KiB at the end\n",
                r.plays, r.games, r.wins, r.losses, r.undecided, r.errorLines, r.rssStartKb, r.rssEndKb);
  std::string s = buf;
  if (r.drawn)
    s += "GL objects at the first play of the first game: " + r.glStart.ToString() +
         "\nGL objects at the first play of the last game:  " + r.glEnd.ToString() +
         "\nGL objects between games, after the first: " + r.glIdleStart.ToString() +
         "\nGL objects after the last game:            " + r.glIdleEnd.ToString() + "\n";
  else if (!r.drawError.empty())
    s += "nothing drawn: " + r.drawError + "\n";
  if (!r.firstError.empty()) s += "first error: " + r.firstError + "\n";
  return s;
}

} // namespace app
