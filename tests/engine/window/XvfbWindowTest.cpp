// The real window on an X server the test starts itself (Xvfb): events come from the server
// through SDL's pump, as on a desktop.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "engine/core/CoreTypes.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/render/Screenshot.hpp"
#include "engine/window/Window.hpp"
#include "tests/common/EngineFixture.hpp"
#include "tests/common/XServer.hpp"

using namespace eng;

namespace {

class XvfbWindow : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    RegisterCoreTypes();
    xvfb = std::make_unique<testing_support::XvfbServer>(90, 7, "800x600x24");
    serverUp = xvfb->up();
  }
  void TearDown() override {
    engine.reset();
    xvfb.reset(); // the server goes after the window that uses it
    EngineFixture::TearDown();
  }
  std::unique_ptr<testing_support::XvfbServer> xvfb;
  bool serverUp = false;
};

TEST_F(XvfbWindow, ResizeFromTheServerReachesTheScreenAndFramesAreDrawn) {
  if (!serverUp) GTEST_SKIP() << "no Xvfb to start here";
  WindowSystem& w = engine->System<WindowSystem>();
  GlDeviceOptions o;
  o.width = 180;
  o.height = 320;
  std::string error;
  ASSERT_TRUE(w.Open(o, &error)) << error;
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
  EXPECT_FALSE(w.device()->offscreen());
  EXPECT_EQ(Screen::width(), 180);
  Step(2);
  w.Present();
  SDL_SetWindowSize(w.device()->window(), 200, 360);
  // The server answers with a configure event; the pump turns it into the new screen size.
  for (int i = 0; i < 100 && Screen::width() != 200; ++i) {
    Step(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(Screen::width(), 200);
  EXPECT_EQ(Screen::height(), 360);
  Step(1);
  int fw = 0, fh = 0;
  EXPECT_FALSE(Screenshot::CapturePixels(fw, fh).empty());
  EXPECT_EQ(fw, 200);
  EXPECT_EQ(fh, 360);
  w.Close();
}

} // namespace

// Where vsync does not hold the loop (Xvfb has no display to wait for), the frame cap does: 60
// frames a second on average, counted over three seconds.
TEST_F(XvfbWindow, PresentHoldsSixtyFramesASecond) {
  if (!serverUp) GTEST_SKIP() << "no Xvfb to start here";
  WindowSystem& w = engine->System<WindowSystem>();
  GlDeviceOptions o;
  o.width = 64;
  o.height = 64;
  std::string error;
  ASSERT_TRUE(w.Open(o, &error)) << error;
  ASSERT_EQ(w.targetFps, 60);
  w.Present(); // the schedule starts here
  const auto start = std::chrono::steady_clock::now();
  int frames = 0;
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
    Step(1);
    w.Present();
    ++frames;
  }
  const double fps = frames / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d frames presented in three seconds: %.2f a second\n", frames, fps);
  // The cap must never run fast (it once woke early every frame and ran at about 65). A loaded
  // machine (a two-core CI box running other tests beside this one) can only make it slower,
  // which is no fault of the cap: the lower bound is loose.
  EXPECT_GE(fps, 45.0);
  EXPECT_LE(fps, 61.5);
  w.Close();
}
