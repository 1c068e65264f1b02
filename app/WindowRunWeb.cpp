// The game in the browser: the page's canvas is the window, and the browser's animation frames
// drive the loop (emscripten_set_main_loop with no rate: requestAnimationFrame), so the main
// thread is free between frames. The engine outlives main(), which returns to the browser.
//
// Replays: the page plays the replay in its address's "#replay=" fragment when it opens (a damaged
// one is refused on the log and the game starts as it would without it), and the result screen's
// Share hands out the page's own address with the replay in its fragment.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "app/GameConfig.hpp"
#include "app/ReplayRun.hpp"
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
#include "game/ReplayControls.hpp"
#include "game/ReplayLink.hpp"
#include "game/Replays.hpp"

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
  StepShownFrame(*run->engine, dt); // a replay: its fixed frames
  run->window->Present();
  if (++run->frames == 1) EM_ASM({ Module.firstFrameAt = performance.now(); });
  if (run->engine->quitRequested()) {
    emscripten_cancel_main_loop();
    run->engine->SetPaused(true);
  }
}
// The page's address as the browser shows it (location.href).
std::string PageAddress() { return emscripten_run_script_string("location.href"); }

std::string SharedAddress(const replay::Record& r) { return replay::EncodePageAddress(PageAddress(), r); }

// The replay in the page's address, if it has one that can be played; `refusal` says why one
// cannot.
std::optional<replay::Record> AddressReplay(std::string* refusal) {
  const std::string address = PageAddress();
  const std::optional<std::string_view> payload = replay::PayloadOfAddress(address);
  if (!payload) return std::nullopt;
  try {
    if (payload->empty()) throw replay::LinkError("replay link: the address's #replay= fragment is empty");
    // As a link, so it is held to the stages of this build as `--replay` is.
    return ReadReplay(std::string(replay::kScheme) + std::string(*payload));
  } catch (const std::exception& e) {
    *refusal = e.what();
    return std::nullopt;
  }
}
} // namespace

int RunWindow(const WindowOptions& options) {
  std::string refusal;
  const std::optional<replay::Record> replayed = AddressReplay(&refusal);
  ReplayControls::ShareLink = &SharedAddress;
  eng::EngineConfig config = GameEngineConfig();
  config.headless = false; // the browser's frame times; the page's sound
  config.seed = replayed ? replayed->seed : options.seed;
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
  if (!refusal.empty())
    eng::Log::Error("The replay in the page's address is refused (" + refusal + "); the game starts as usual");
  if (!StartGame(*run->engine, replayed ? replayed->stage : options.stage)) return 1;
  if (replayed) {
    eng::Log::Info("Replay from the page's address: stage " + std::to_string(replayed->stage) + ", " +
                   replay::ResultName(replayed->result) + " at frame " + std::to_string(replayed->resultFrame) +
                   " as recorded (" + replayed->version + ", " + replayed->platform + ")");
    Replays::Get().Play(*replayed, 1, false);
  } else if (options.afterStart) {
    options.afterStart();
  }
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

// The replay caption the result screen shows now (empty: none): how the browser test reads what
// the screen says of a replay.
extern "C" EMSCRIPTEN_KEEPALIVE const char* wallbreak_replay_caption() {
  static std::string caption;
  caption = ReplayControls::Caption();
  return caption.c_str();
}
