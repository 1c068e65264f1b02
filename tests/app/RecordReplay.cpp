// record_replay STAGE: plays stage STAGE's solution stroke headless, as the player would draw it
// (through the pointer path, a point every two frames), and prints the replay link of that play.
// The web page's test opens it in the browser: a play recorded by the desktop program.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/Autoplay.hpp"
#include "app/GameConfig.hpp"
#include "app/Runner.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/input/EventSystem.hpp"
#include "game/GameManager.hpp"
#include "game/Replays.hpp"

int main(int argc, char** argv) {
  const int stage = argc == 2 ? std::atoi(argv[1]) : 0;
  if (stage < 1) {
    std::fprintf(stderr, "usage: record_replay STAGE\n");
    return 2;
  }
  try {
    app::RegisterAllTypes();
    app::ScratchDataDir data;
    eng::EngineConfig c = app::GameEngineConfig();
    c.dataDir = data.path;
    c.consoleLog = false;
    eng::Engine engine(c);
    eng::Prefs::Reload();
    Replays::Get();
    if (!app::StartGame(engine, stage)) return 1;
    engine.RunUntil([] { return Replays::Get().frameInStage() >= 0; }, 600);
    engine.RunUntil(app::StrokesAccepted, 120);
    std::vector<eng::Vector3> pts;
    for (const std::vector<float>& p : app::LoadSolution(stage)) pts.emplace_back(p[0], p[1], p[2]);
    eng::ScriptedPointerInput::Get().StrokeWorld(0, pts, 0, 2);
    engine.RunUntil([] { return Replays::Get().last().has_value(); }, 60 * 90);
    if (!Replays::Get().last()) {
      std::fprintf(stderr, "record_replay: stage %d's play was not decided within 90 s\n", stage);
      return 1;
    }
    std::printf("%s\n", replay::EncodeLink(*Replays::Get().last()).c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "record_replay: %s\n", e.what());
    return 1;
  }
}
