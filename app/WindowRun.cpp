#include "app/WindowRun.hpp"

#if !defined(__EMSCRIPTEN__)
#include <SDL.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "app/GameConfig.hpp"
#include "app/Runner.hpp"
#include "app/StopSignals.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Screen.hpp"
#include "engine/platform/Application.hpp"
#include "engine/render/Screenshot.hpp"
#include "engine/ui/DeviceProfiles.hpp"
#include "engine/window/Window.hpp"
#include "game/Replays.hpp"
#include "game/StageChanger.hpp"

namespace app {
namespace {
#if !defined(__EMSCRIPTEN__) // the browser's window run is in WindowRunWeb.cpp
// F12: the frame as a PNG in the user's screenshots folder, named by the time.
void SaveScreenshotOnRequest() {
  std::string error;
  try {
    char name[64];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(name, sizeof name, "wallbreak-%Y%m%d-%H%M%S.png", &local);
    const std::string path = (std::filesystem::path(eng::Application::screenshotsPath()) / name).string();
    if (eng::Screenshot::WritePng(path, &error)) {
      eng::Log::Info("screenshot " + path);
      return;
    }
  } catch (const std::exception& e) {
    error = e.what();
  }
  eng::Log::Error("screenshot failed: " + error);
}

// Counts F12 presses as the window system's event pump takes them in, so a tap shorter than a
// frame (down and up in one pump) still asks for a screenshot; held-key repeats do not.
class ScreenshotKey {
public:
  ScreenshotKey() { SDL_AddEventWatch(&ScreenshotKey::Watch, this); }
  ~ScreenshotKey() { SDL_DelEventWatch(&ScreenshotKey::Watch, this); }
  ScreenshotKey(const ScreenshotKey&) = delete;
  ScreenshotKey& operator=(const ScreenshotKey&) = delete;
  // Whether F12 was pressed since the last call (several presses in one frame take one picture).
  bool Pressed() { return presses_.exchange(0) > 0; }

private:
  static int Watch(void* self, SDL_Event* e) {
    if (e->type == SDL_KEYDOWN && e->key.keysym.scancode == SDL_SCANCODE_F12 && e->key.repeat == 0)
      ++static_cast<ScreenshotKey*>(self)->presses_;
    return 1;
  }
  std::atomic<int> presses_{0};
};
#endif
} // namespace

std::string NoDisplayReason(const char* display, const char* wayland, const char* videoDriver) {
  auto set = [](const char* v) { return v && *v; };
  // A driver named outright (offscreen, kmsdrm, ...) is the user's choice: SDL is left to it.
  if (set(display) || set(wayland) || set(videoDriver)) return {};
  return "there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set); --window --offscreen runs the game in a "
         "hidden window, and --autoplay plays every stage without one";
}

#if !defined(__EMSCRIPTEN__)
int RunWindow(const WindowOptions& options) {
  if (!options.offscreen) {
    // Without a display SDL would fall back on its offscreen driver: a window nobody sees, forever.
    const std::string noDisplay =
        NoDisplayReason(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("SDL_VIDEODRIVER"));
    if (!noDisplay.empty()) {
      eng::Log::Error("cannot open the game window: " + noDisplay);
      return 1;
    }
  }
  eng::EngineConfig config = GameEngineConfig();
  config.headless = options.offscreen; // a hidden window keeps the fixed frame time: repeatable runs
  config.seed = options.seed;
  eng::Engine engine(config);
  eng::GlDeviceOptions gl;
  gl.width = options.width;
  gl.height = options.height;
  gl.offscreen = options.offscreen;
  std::optional<eng::DeviceProfile> profile;
  if (!options.device.empty()) {
    profile = eng::DeviceProfiles::Find(options.device);
    if (!profile) {
      eng::Log::Error("no device profile '" + options.device + "' (known: " + eng::DeviceProfiles::Names() + ")");
      return 2;
    }
    // The phone's proportions at a size that fits a desktop screen.
    const float k = std::min(1.0f, 900.0f / static_cast<float>(std::max(profile->width, profile->height)));
    gl.width = std::max(1, static_cast<int>(static_cast<float>(profile->width) * k));
    gl.height = std::max(1, static_cast<int>(static_cast<float>(profile->height) * k));
  }
  auto& window = engine.System<eng::WindowSystem>();
  std::string error;
  if (!window.Open(gl, &error)) {
    eng::Log::Error("cannot open the game window: " + error);
    return 1;
  }
  if (const char* driver = std::getenv("SDL_VIDEODRIVER");
      !options.offscreen && window.device()->offscreen() && !(driver && *driver)) {
    // A display was named but none could be reached, and SDL fell back on its offscreen driver.
    eng::Log::Error("cannot open the game window: no display could be reached (DISPLAY '" +
                    std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") + "', WAYLAND_DISPLAY '" +
                    std::string(std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "") +
                    "'); --window --offscreen runs the game in a hidden window");
    return 1;
  }
  // The profile's safe area, scaled to the window's pixels; again whenever the window is resized.
  int safeFor[2] = {0, 0};
  auto followProfile = [&] {
    if (!profile || (safeFor[0] == eng::Screen::width() && safeFor[1] == eng::Screen::height())) return;
    safeFor[0] = eng::Screen::width();
    safeFor[1] = eng::Screen::height();
    eng::Screen::SetSafeArea(ProfileSafeArea(*profile, safeFor[0], safeFor[1]));
  };
  followProfile();
  ScreenshotKey screenshotKey; // from now: a press while the game starts counts too
  if (!StartGame(engine, options.stage)) return 1;
  if (options.endlessStage > 0)
    if (eng::Ref<StageChanger> changer = eng::FindObjectOfType<StageChanger>())
      changer->SetStartStage(options.endlessStage, track::Id::Endless);
  if (options.afterStart) options.afterStart();
  uint64_t last = SDL_GetPerformanceCounter();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  int frame = 0;
  while (!engine.quitRequested() && !StopRequested()) {
    const uint64_t now = SDL_GetPerformanceCounter();
    float dt = static_cast<float>(static_cast<double>(now - last) / freq);
    last = now;
    // A long stall (a breakpoint, the window dragged) must not become one huge step.
    dt = std::min(dt, 0.1f);
    followProfile();
    StepShownFrame(engine, dt);
    ++frame;
    if (screenshotKey.Pressed()) SaveScreenshotOnRequest();
    if (options.frames > 0 && frame >= options.frames) {
      if (!options.screenshot.empty()) {
        if (eng::Screenshot::WritePng(options.screenshot, &error))
          eng::Log::Info("screenshot " + options.screenshot);
        else
          eng::Log::Error("screenshot failed: " + error);
      }
      break;
    }
    window.Present();
  }
  // Closing the window is the desktop's way of leaving the game: it goes into the background
  // first, as on a phone, so the stored preferences are saved.
  engine.SetPaused(true);
  // Stopped by a signal: saved, so the process ends now (the driver's teardown can take a second
  // while it finishes compiling shaders it will never use).
  if (StopRequested()) ExitForStopSignal();
  return 0;
}

#endif

void StepShownFrame(eng::Engine& engine, float dt) {
  // A replay runs on the fixed frame time its frames were counted in, `speed` frames a shown one.
  const Replays* replays = Replays::Find();
  if (replays && replays->active())
    for (int i = 0; i < replays->speed(); ++i) engine.Step(0);
  else
    engine.Step(dt);
}

eng::Rect ProfileSafeArea(const eng::DeviceProfile& profile, int width, int height) {
  const float sx = static_cast<float>(width) / static_cast<float>(std::max(1, profile.width));
  const float sy = static_cast<float>(height) / static_cast<float>(std::max(1, profile.height));
  const eng::Rect s = profile.safeArea;
  if (s.width <= 0 || s.height <= 0) return {0, 0, static_cast<float>(width), static_cast<float>(height)};
  return {s.x * sx, s.y * sy, s.width * sx, s.height * sy};
}

#if !defined(__EMSCRIPTEN__)
bool OpenHeadlessDrawing(int width, int height, std::string* error) {
  eng::Engine* engine = eng::Engine::Current();
  if (!engine) {
    if (error) *error = "no engine is running";
    return false;
  }
  eng::GlDeviceOptions gl;
  gl.width = width;
  gl.height = height;
  gl.offscreen = true;
  gl.vsync = false;
  return engine->System<eng::WindowSystem>().Open(gl, error);
}

bool SaveScreenshot(const std::string& path, std::string* error) { return eng::Screenshot::WritePng(path, error); }
#endif

} // namespace app
