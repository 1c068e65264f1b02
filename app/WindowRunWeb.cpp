// The game in the browser: the page's canvas is the window, and the browser's animation frames
// drive the loop (emscripten_set_main_loop with no rate: requestAnimationFrame), so the main
// thread is free between frames. The engine outlives main(), which returns to the browser.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <memory>

#include "app/GameConfig.hpp"
#include "app/Runner.hpp"
#include "app/WindowRun.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/SceneQueries.hpp"
#include "engine/input/Camera.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/RectTransformUtility.hpp"
#include "engine/ui/Text.hpp"
#include "engine/render/Screenshot.hpp"
#include "engine/window/Window.hpp"

namespace app {
namespace {
struct WebRun {
  std::unique_ptr<eng::Engine> engine;
  eng::WindowSystem* window = nullptr;
  double last = 0; // milliseconds (performance.now) of the previous frame
  int frames = 0;
};

void Frame(void* arg) {
  auto* run = static_cast<WebRun*>(arg);
  const double now = emscripten_get_now();
  // A long stall (a background tab, a debugger) must not become one huge step.
  const float dt = std::min(static_cast<float>((now - run->last) / 1000.0), 0.1f);
  run->last = now;
  run->engine->Step(dt);
  run->window->Present();
  if (++run->frames == 1) EM_ASM({ Module.firstFrameAt = performance.now(); });
  if (run->engine->quitRequested()) {
    emscripten_cancel_main_loop();
    run->engine->SetPaused(true);
  }
}
} // namespace

int RunWindow(const WindowOptions& options) {
  eng::EngineConfig config = GameEngineConfig();
  config.headless = false; // the browser's frame times; the page's sound
  config.seed = options.seed;
  auto* run = new WebRun(); // lives as long as the page
  run->engine = std::make_unique<eng::Engine>(config);
  run->window = &run->engine->System<eng::WindowSystem>();
  eng::GlDeviceOptions gl; // the canvas gives the size
  gl.width = options.width;
  gl.height = options.height;
  std::string error;
  if (!run->window->Open(gl, &error)) {
    eng::Log::Error("cannot open the game window: " + error);
    return 1;
  }
  run->window->Input(); // the page's size, pixel ratio and safe area before the first scene
  if (!StartGame(*run->engine, options.stage)) return 1;
  run->last = emscripten_get_now();
  emscripten_set_main_loop_arg(&Frame, run, 0, false);
  return 0;
}

bool OpenHeadlessDrawing(int /*width*/, int /*height*/, std::string* error) {
  if (error) *error = "no offscreen drawing in a WebAssembly build";
  return false;
}

bool SaveScreenshot(const std::string& path, std::string* error) { return eng::Screenshot::WritePng(path, error); }

} // namespace app

// Where a world point is on the page, in CSS pixels from the canvas's top-left corner, through the
// main camera (NaN without one): how the browser test aims its touches at a stage's points.
// axis 0: x, 1: y.
extern "C" EMSCRIPTEN_KEEPALIVE double wallbreak_page_point(float x, float y, float z, int axis) {
  const eng::Camera* camera = eng::Camera::main();
  if (!camera || eng::Screen::width() <= 0 || eng::Screen::height() <= 0) return __builtin_nan("");
  const eng::Vector3 s = camera->WorldToScreenPoint(eng::Vector3(x, y, z));
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  const double w = eng::Screen::width(), h = eng::Screen::height();
  return axis == 0 ? s.x * cssW / w : (h - s.y) * cssH / h;
}

// The middle of the first active label showing `text` (a button's caption), in CSS pixels as above
// (NaN when none shows it): how the browser test finds a button to press.
extern "C" EMSCRIPTEN_KEEPALIVE double wallbreak_text_point(const char* text, int axis) {
  for (const eng::Ref<eng::Text>& label : eng::FindObjectsOfType<eng::Text>()) {
    auto* rt = dynamic_cast<eng::RectTransform*>(&label->transform());
    if (!rt || label->text() != text) continue;
    eng::Vector3 corners[4];
    rt->GetWorldCorners(corners);
    const eng::Vector3 s = eng::RectTransformUtility::WorldToScreenPoint(nullptr, (corners[0] + corners[2]) * 0.5f);
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    const double w = eng::Screen::width(), h = eng::Screen::height();
    return axis == 0 ? s.x * cssW / w : (h - s.y) * cssH / h;
  }
  return __builtin_nan("");
}

// The screen's size in pixels (axis 0: width, 1: height): the browser test's check of a rotation.
extern "C" EMSCRIPTEN_KEEPALIVE int wallbreak_screen_size(int axis) {
  return axis == 0 ? eng::Screen::width() : eng::Screen::height();
}
