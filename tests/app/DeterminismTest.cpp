// The same seed and stroke give the same world: twice in one process, and in another process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>

#include "app/Autoplay.hpp"
#include "app/Runner.hpp"
#include "app/Soak.hpp"
#include "engine/core/Engine.hpp"
#include "engine/input/EventSystem.hpp"

using namespace eng;

namespace {

// Loads the game, waits for stage 1, draws its solution and runs `frames` more frames.
uint64_t PlayAndHash(float frameTime, int seconds) {
  app::ScratchDataDir data; // a fresh install each time: progress would change the first stage
  EngineConfig c;
  c.dataDir = data.path;
  c.consoleLog = false;
  c.frameTime = frameTime;
  c.seed = 99;
  Engine engine(c);
  engine.RunStartupHooks();
  SceneManager::LoadScene("MainScene");
  engine.RunFrames(static_cast<int>(0.5f / frameTime));
  std::vector<Vector3> pts;
  for (auto& p : app::LoadSolution(1)) pts.emplace_back(p[0], p[1], p[2]);
  ScriptedPointerInput::Get().StrokeWorld(0, pts, 0, 2);
  engine.RunFrames(static_cast<int>(seconds / frameTime));
  return app::HashWorld();
}

class Determinism : public ::testing::Test {
protected:
  void SetUp() override { app::RegisterAllTypes(); }
};

TEST_F(Determinism, SameSeedAndStrokeTwiceInOneProcess) {
  uint64_t a = PlayAndHash(1.0f / 60, 6);
  uint64_t b = PlayAndHash(1.0f / 60, 6);
  EXPECT_EQ(a, b);
}

TEST_F(Determinism, SameInAnotherProcess) {
  uint64_t here = PlayAndHash(1.0f / 60, 6);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(fds[0]);
    uint64_t there = PlayAndHash(1.0f / 60, 6);
    ssize_t n = ::write(fds[1], &there, sizeof there);
    ::_exit(n == sizeof there ? 0 : 1);
  }
  ::close(fds[1]);
  uint64_t there = 0;
  ASSERT_EQ(::read(fds[0], &there, sizeof there), static_cast<ssize_t>(sizeof there));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(here, there);
}

// The walkers' rules count per frame (movement below a minimum per frame, speed recovering by
// frame time), so a game at 30 frames a second plays differently from one at 60. What runs in
// the fixed physics step alone does not depend on the frame rate: bodies falling on the ground.
TEST_F(Determinism, PhysicsAloneIsTheSameAt30And60FramesASecond) {
  auto run = [](float frameTime) {
    EngineConfig c;
    c.consoleLog = false;
    c.frameTime = frameTime;
    Engine engine(c);
    engine.AddInlineScene("drop", R"({"objects": [
      {"name": "Ground", "components": [{"type": "BoxCollider", "size": [20, 1, 20]}], "position": [0, -0.5, 0]},
      {"name": "A", "position": [0, 3, 0], "rotation": [10, 20, 30], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]},
      {"name": "B", "position": [0.3, 5, 0.2], "components": [{"type": "SphereCollider"}, {"type": "Rigidbody"}]}]})");
    SceneManager::LoadScene("drop");
    engine.RunFrames(static_cast<int>(std::lround(2.0f / frameTime))); // two seconds: 100 physics steps either way
    return app::HashWorld();
  };
  EXPECT_EQ(run(1.0f / 60), run(1.0f / 30));
}

} // namespace
