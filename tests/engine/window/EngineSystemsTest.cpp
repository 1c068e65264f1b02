// The program's engines are made with the engine's table of systems (and the game's addition):
// every system there from the start, none made on first use.
#include <gtest/gtest.h>

#include "app/Runner.hpp"
#include "engine/core/Engine.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/ui/UiRaycaster.hpp"
#include "engine/ui/UiSystem.hpp"
#include "engine/window/SceneRenderer.hpp"
#include "game/Replays.hpp"
#include "tests/common/EngineFixture.hpp"

namespace {

class EngineSystems : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    app::RegisterAllTypes();
    EngineFixture::SetUp();
  }
};

TEST_F(EngineSystems, TheTableReadsInRunningOrderAndEverySystemIsThereFromTheStart) {
  EXPECT_EQ(engine->systemTable().Describe(),
            "Window > Physics > ScriptedInput > Ui > Events > Navigation > WebRequests > Audio > Replays > Renderer");
  // Before any scene, collider or canvas.
  EXPECT_NE(engine->FindSystem<eng::PhysicsWorld>(), nullptr);
  EXPECT_NE(engine->FindSystem<eng::SceneRenderer>(), nullptr);
  EXPECT_NE(engine->FindSystem<Replays>(), nullptr);
  // The event system was handed the user interface's raycaster when it was made.
  const auto& casters = engine->System<eng::EventSystem>().raycasters();
  ASSERT_EQ(casters.size(), 1u);
  EXPECT_EQ(casters[0], &engine->System<eng::UiSystem>().raycaster());
}

} // namespace
