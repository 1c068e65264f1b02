#pragma once
// The game's window: the GL device, frame pacing, and the frame loop's input phase, which turns
// window events into engine events (SDL2 on the desktop, WindowSdl.cpp; the browser's events on
// the web, WindowWeb.cpp, where a hidden tab counts as minimised and the page's size, pixel
// ratio and safe-area insets give the screen):
//   mouse buttons and motion, and each finger  -> pointer events (a finger is its own pointer id)
//   resize                                     -> Screen size
//   minimise / restore                         -> Engine::SetPaused(true / false)
//   focus gained / lost                        -> Engine::SetFocused
//   close                                      -> Engine::RequestQuit
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineSystem.hpp"
#include "engine/core/Math.hpp"
#include "engine/render/GlDevice.hpp"

union SDL_Event;

namespace eng {

// A pointer event as the window reports it: pixels, origin bottom-left (the screen convention).
struct WindowPointer {
  enum class Phase { Down, Move, Up } phase = Phase::Down;
  int pointerId = -1; // -1: the mouse's left button; 0, 1, ...: fingers in the order they touched
  Vector2 position{0, 0};
};

class WindowSystem : public EngineSystem {
public:
  WindowSystem();
  ~WindowSystem() override;

  // Opens the window (hidden with the offscreen driver) and installs the scene drawing in the
  // running engine; false with `error` when it cannot.
  bool Open(const GlDeviceOptions& options, std::string* error = nullptr);
  void Close();
  // Hands the open device (window and GL context) over and leaves this system closed. The context
  // stays current, so what the engine frees at its end is freed in it; another engine's window
  // system takes it with Adopt, and GL objects can be counted across engines in one context.
  std::unique_ptr<GlDevice> ReleaseDevice();
  // Opens with a device handed over by ReleaseDevice (true), or does nothing when given none.
  bool Adopt(std::unique_ptr<GlDevice> device);
  bool isOpen() const { return device_ != nullptr; }
  GlDevice* device() const { return device_.get(); }

  // Shows the drawn frame and waits for the next one (vsync, or a sleep to 60 frames a second;
  // on the web the browser shows it and requestAnimationFrame paces the loop, so nothing waits).
  void Present();
  // Frame pacing when vsync does not hold the loop: frames per second, 0 for no limit.
  int targetFps = 60;

  // Turns one SDL event into engine events; returns false for events it does not know.
  bool Handle(const SDL_Event& e);

  // Where pointer events go instead of the event system (tests can set it).
  std::function<void(const WindowPointer&)> pointerSink;
  // Pointer events seen this frame, also when no sink is set (cleared at the next input phase).
  const std::vector<WindowPointer>& framePointers() const { return framePointers_; }

  void Input() override;

private:
  void Emit(const WindowPointer& p);
  void UpdateScreenSize();
  int FingerPointer(int64_t fingerId, bool create);

  std::unique_ptr<GlDevice> device_;
  std::vector<WindowPointer> framePointers_;
  struct Finger {
    bool used = false;
    int64_t id = 0;
  };
  std::vector<Finger> fingers_; // index = pointer id
  bool mouseDown_ = false;
  bool minimised_ = false;
  std::chrono::steady_clock::time_point nextFrame_{}; // when the next frame is due (frame cap)
#if defined(__EMSCRIPTEN__)
  friend struct WebWindowEvents;
  void ApplyPageSize();
  std::vector<WindowPointer> pending_; // browser pointer events since the last input phase
  bool hooked_ = false;                // the page's event callbacks are installed
  bool resized_ = true;                // the page's size, pixel ratio or insets changed
#endif
};

} // namespace eng
