// Window events into engine events: pointers (mouse and each finger), resize, minimise, focus.
// SDL events are handed to the window system directly, so no display is needed.
#include "engine/window/Window.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/CoreTypes.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Registry.hpp"
#include "engine/core/Screen.hpp"
#include "engine/input/EventSystem.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

class Recorder : public Component {
public:
  // Static because the component is made by the registry from its name in the scene text, so a
  // test has no constructor to pass the vector to. It must point at a vector before any pause or
  // focus message arrives.
  static inline std::vector<std::string>* calls = nullptr;

protected:
  void OnAppPause(bool p) override { calls->push_back(p ? "pause" : "resume"); }
  void OnAppFocus(bool f) override { calls->push_back(f ? "focus" : "blur"); }
};

class WindowTest : public testing_support::EngineFixture {
protected:
  // The recorder type has to be registered before a test loads a scene that names it. The sink
  // collects the pointers here, so most tests can check them without the event system; the last
  // test removes it again.
  void SetUp() override {
    EngineFixture::SetUp();
    RegisterCoreTypes();
    TypeRegistry::Get().Add<Recorder>("WindowRecorder");
    Recorder::calls = &calls;
    // Finger positions are scaled by this size, so the pixel values expected below depend on it.
    Screen::SetSize(400, 800);
    window = &engine->System<WindowSystem>();
    window->pointerSink = [this](const WindowPointer& p) { pointers.push_back(p); };
  }
  void TearDown() override {
    // The vector belongs to the fixture and dies with it, while the static pointer would live on
    // into the next test.
    Recorder::calls = nullptr;
    EngineFixture::TearDown();
  }
  static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  // For a size change the two data values are the new width and height; the other window events
  // used here leave them at zero.
  static SDL_Event Window(Uint8 what, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
  }
  WindowSystem* window = nullptr;
  std::vector<WindowPointer> pointers;
  std::vector<std::string> calls;
};

// Finger 1001 gets id 0 and finger 77 gets id 1. Lifting 1001 frees 0, which finger 5 then takes
// while 77 still holds 1. Six events go in and five pointers come out.
TEST_F(WindowTest, EachFingerIsItsOwnPointerAndIdsAreReused) {
  using P = WindowPointer::Phase;
  window->Handle(Finger(SDL_FINGERDOWN, 1001, 0.25f, 0.25f));
  window->Handle(Finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f));
  window->Handle(Finger(SDL_FINGERMOTION, 1001, 0.3f, 0.25f));
  window->Handle(Finger(SDL_FINGERUP, 1001, 0.3f, 0.25f));
  window->Handle(Finger(SDL_FINGERDOWN, 5, 0.1f, 0.9f));     // takes the freed id 0
  window->Handle(Finger(SDL_FINGERMOTION, 999, 0.1f, 0.1f)); // never touched down: ignored
  ASSERT_EQ(pointers.size(), 5u);
  EXPECT_EQ(pointers[0].pointerId, 0);
  EXPECT_EQ(pointers[1].pointerId, 1);
  EXPECT_EQ(pointers[2].phase, P::Move);
  EXPECT_EQ(pointers[2].pointerId, 0);
  EXPECT_EQ(pointers[3].phase, P::Up);
  EXPECT_EQ(pointers[4].pointerId, 0);
  // Normalised, top-left origin in; pixels, bottom-left origin out.
  EXPECT_EQ(pointers[0].position, Vector2(100, 600));
  // x is scaled and y is flipped: (0.25, 0.25) on 400 by 800 gives 0.25 * 400 = 100 and 0.75 * 800
  // = 600, and (0.1, 0.9) gives 40 and 80.
  EXPECT_EQ(pointers[4].position, Vector2(40, 80));
}

TEST_F(WindowTest, MouseCopiesOfTouchesAreSkipped) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  // SDL marks the mouse events it makes up from touches with this id. Handling them too would
  // report one touch twice, as a finger and as the mouse.
  e.button.which = SDL_TOUCH_MOUSEID;
  e.button.button = SDL_BUTTON_LEFT;
  EXPECT_FALSE(window->Handle(e));
  e.button.which = 0;
  EXPECT_TRUE(window->Handle(e));
  // SDL_Event is a union, so the same bytes are now read as a motion event. The button field from
  // the press is not written over and still says left when the event becomes a lift.
  e.type = SDL_MOUSEMOTION;
  e.motion.which = 0;
  window->Handle(e);
  e.type = SDL_MOUSEBUTTONUP;
  e.button.which = 0;
  window->Handle(e);
  ASSERT_EQ(pointers.size(), 3u);
  // The mouse uses -1, which keeps it apart from the fingers, whose ids count up from 0.
  EXPECT_EQ(pointers[0].pointerId, -1);
  EXPECT_EQ(pointers[2].phase, WindowPointer::Phase::Up);
  // A lift with no press before it (pressed outside the window) sends nothing.
  window->Handle(e);
  EXPECT_EQ(pointers.size(), 3u);
}

TEST_F(WindowTest, MinimiseAndFocusReachComponents) {
  LoadScene("s", R"({"objects": [{"name": "R", "components": [{"type": "WindowRecorder"}]}]})");
  window->Handle(Window(SDL_WINDOWEVENT_MINIMIZED));
  window->Handle(Window(SDL_WINDOWEVENT_MINIMIZED)); // no second pause
  window->Handle(Window(SDL_WINDOWEVENT_RESTORED));
  window->Handle(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  window->Handle(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_EQ(calls, (std::vector<std::string>{"pause", "resume", "blur", "focus"}));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // A quit event only sets the request on the engine; the engine is still there to be asked
  // afterwards.
  window->Handle(quit);
  EXPECT_TRUE(engine->quitRequested());
}

TEST_F(WindowTest, ResizeOfARealWindowSetsTheScreenSize) {
  GlDeviceOptions o;
  o.offscreen = true;
  o.width = 120;
  o.height = 200;
  std::string error;
  if (!window->Open(o, &error)) GTEST_SKIP() << "no window can be made here: " << error;
  EXPECT_EQ(Screen::width(), 120);
  EXPECT_EQ(Screen::height(), 200);
  SDL_SetWindowSize(window->device()->window(), 150, 260);
  // The event is handed over directly, so the test need not wait for the driver to send one. The
  // real window was given the same size just before, so window and event agree.
  window->Handle(Window(SDL_WINDOWEVENT_SIZE_CHANGED, 150, 260));
  EXPECT_EQ(Screen::width(), 150);
  EXPECT_EQ(Screen::height(), 260);
  window->Close();
}

TEST_F(WindowTest, PumpedTouchesReachTheEventSystem) {
  GlDeviceOptions o;
  o.offscreen = true;
  o.width = 100;
  o.height = 200;
  std::string error;
  if (!window->Open(o, &error)) GTEST_SKIP() << "no window can be made here: " << error;
  window->pointerSink = nullptr; // the real path: into the event system
  SDL_Event down = Finger(SDL_FINGERDOWN, 42, 0.5f, 0.5f);
  // Goes through SDL's own queue and not through Handle, so the step has to pump it. Finger 42 is
  // the first one down and is therefore pointer 0.
  SDL_PushEvent(&down);
  Step(1);
  ASSERT_EQ(window->framePointers().size(), 1u);
  EXPECT_TRUE(EventSystem::Get().IsPointerDown(0));
  SDL_Event up = Finger(SDL_FINGERUP, 42, 0.5f, 0.5f);
  SDL_PushEvent(&up);
  Step(1);
  EXPECT_FALSE(EventSystem::Get().IsPointerDown(0));
  // The lift must clear the pointer from the count as well as from the query by id.
  EXPECT_EQ(EventSystem::Get().pointersDown(), 0);
  window->Close();
}

} // namespace
