// Restarts of a stage in one engine stay flat after a stroke that was forgotten with its wall
// (a point, the finger down, a far point, one frame, then a turn back): a player's whole game
// runs in one engine for hours.
#include <gtest/gtest.h>

#include "app/Runner.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "game/GameManager.hpp"
#include "game/StageChanger.hpp"
#include "game/wall/WallManager.hpp"

using namespace eng;

namespace {

struct Counts {
  size_t walls, colliders, splineListeners;
  int restingLeaves;
  bool operator==(const Counts&) const = default;
};

Counts Measure() {
  return {FindObjectsOfType<WallMesh>().size(), FindObjectsOfType<Collider>().size(),
          WallManager::Instance()->Sprine->CurveChanged.count(), PhysicsWorld::Get().broadphase().leafCount(1)};
}

void PrintTo(const Counts& c, std::ostream* os) {
  *os << c.walls << " walls, " << c.colliders << " colliders, " << c.splineListeners << " spline listeners, "
      << c.restingLeaves << " resting leaves";
}

TEST(Restarts, AForgottenStrokesWallLeavesNothingBehind) {
  app::RegisterAllTypes();
  EngineConfig config;
  config.consoleLog = false;
  Engine engine(config);
  ASSERT_TRUE(app::StartGame(engine));
  ASSERT_TRUE(engine.RunUntil(app::StageAtStart, 600));
  EventSystem& events = EventSystem::Get();
  const Vector2 onScreen(0.4f * static_cast<float>(Screen::width()), 0.4f * static_cast<float>(Screen::height()));
  Counts first{};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    engine.RunFrames(30); // past the guard against presses just after the stage appeared
    Ref<WallManager> manager = WallManager::Instance();
    manager->AddPath({0, 0, 0});
    events.Feed({PointerSample::Phase::Down, 0, onScreen}); // forgets the stroke in the next frame
    manager->AddPath({0, 0, 300});
    engine.RunFrames(1);
    manager->AddPath({0, 0, 0});
    engine.RunFrames(3);
    if (i == 0) first = Measure();
    EXPECT_EQ(Measure(), first);
    events.Feed({PointerSample::Phase::Cancel, 0, onScreen});
    engine.RunFrames(1);
    FindObjectOfType<StageChanger>()->OnRestartStage();
    ASSERT_TRUE(engine.RunUntil(app::StageAtStart, 600));
  }
  EXPECT_EQ(first.walls, 1u);
}

} // namespace
