/*
 * Plays the real game the way a player does: pointer input is queued as a script, then frames are
 * stepped until the wanted state or a frame limit is reached. Call StartGame and then WaitStage
 * before Play, because State uses the manager without a null check.
 */
#include "tests/game/FinishSupport.hpp"

#include "app/Autoplay.hpp"
#include "app/Runner.hpp"
#include "engine/core/Engine.hpp"
#include "engine/input/EventSystem.hpp"

using namespace eng;

void GameFixture::SetUp() {
  app::RegisterAllTypes();
  StartEngine(Options());
}

void GameFixture::StartGame() {
  engine->RunStartupHooks();
  SceneManager::LoadScene("MainScene");
}

bool GameFixture::WaitStage(int n) {
  return RunUntil(
      [&] {
        // Looked up again each frame, since either may not exist yet.
        Ref<StageChanger> c = Changer();
        Ref<GameManager> g = Manager();
        return c && g && !c->isLoading() && c->loadedStage().name() == "stage" + std::to_string(n) &&
               g->StateType() == GameManager::State::Init && c->loadCount() > 0;
      },
      600);
}

void GameFixture::Settle() { RunUntil(app::StrokesAccepted, 120); }

GameManager::State GameFixture::Play(int stage, bool tap) {
  Settle();
  std::vector<Vector3> pts;
  for (auto& p : app::LoadSolution(stage)) pts.emplace_back(p[0], p[1], p[2]);
  // A tap is the solution cut down to its first point.
  if (tap) pts.resize(1);
  ScriptedPointerInput::Get().StrokeWorld(0, pts, 0, 2);
  RunUntil(
      [&] {
        auto s = State();
        return s == GameManager::State::Win || s == GameManager::State::Lose;
      },
      60 * 60);
  return State();
}

void GameFixture::Click(const GameObject& g, int frames, int pointerId) {
  EXPECT_TRUE(app::ClickObject(g, 0, pointerId)) << g.name() << " is not on screen";
  Step(frames);
}

GameObject& GameFixture::Named(const std::string& name) {
  GameObject* g = nullptr;
  engine->ForEachActiveComponent([&](Component& c) {
    // True moves on to the next component; false ends the search at the first match.
    if (c.gameObject().name() != name) return true;
    g = &c.gameObject();
    return false;
  });
  if (!g) throw std::runtime_error("no active object " + name);
  return *g;
}
