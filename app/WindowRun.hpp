#pragma once
// The game in a window, and real frames for headless runs.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/ui/DeviceProfiles.hpp"

namespace eng {
class Engine;
}

namespace app {

struct WindowOptions {
  int width = 540; // window size; a phone-like portrait by default
  int height = 960;
  std::string device;     // a device profile ("phone-portrait", ...): its proportions and safe area
  bool offscreen = false; // hidden window through the offscreen driver (no display needed)
  int frames = 0;         // stop after this many frames; 0: until the window is closed
  uint32_t seed = 12345;
  std::string screenshot; // with frames: a PNG of the last frame
  int stage = 0;          // 0: from the first stage; n: open stage n (--stage N)
  int endlessStage = 0;   // n: start at stage n of the Endless pack (--endless N)
  std::function<void()> afterStart; // called once the game has started (a replay to play)
};

// The safe area of device profile `profile` on a screen of `width` x `height` pixels: the
// profile's insets scaled with the screen on each axis (a resized window keeps the phone's notch
// and gesture bar in proportion).
eng::Rect ProfileSafeArea(const eng::DeviceProfile& profile, int width, int height);

// One shown frame of the window: `dt` measured seconds; while a replay plays, its speed's worth
// of frames of the fixed frame time instead.
void StepShownFrame(eng::Engine& engine, float dt);

// Why a visible window cannot open with these values of DISPLAY, WAYLAND_DISPLAY and
// SDL_VIDEODRIVER (null: unset); empty when it may. Without --offscreen the window run stops there.
std::string NoDisplayReason(const char* display, const char* wayland, const char* videoDriver);

// Runs the game in a window until it is closed (or `frames` have run). The caller registers the
// types first. Returns the process exit code.
int RunWindow(const WindowOptions& options);

// In the running engine: a hidden GL window of this size so headless runs draw real frames
// (the screenshot path of autoplay). False with `error` when no GL context can be made.
bool OpenHeadlessDrawing(int width, int height, std::string* error = nullptr);
// The current frame as a PNG file; false with `error` when there is no frame or no file.
bool SaveScreenshot(const std::string& path, std::string* error = nullptr);

} // namespace app
