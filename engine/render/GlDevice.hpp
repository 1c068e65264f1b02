#pragma once
// The GPU behind the drawing: an SDL window with an OpenGL ES 3.0 context (a desktop 3.3 core
// context when ES is refused). With SDL's offscreen video driver the window is hidden and the
// context is real (EGL), which is how headless screenshots and drawing tests get pixels.
//
// At most one device exists at a time; drawing code asks GlDevice::Current() and does nothing
// when there is none (the null path: CI and headless runs without a GPU).
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace eng {

struct GlDeviceOptions {
  std::string title = "Wall Break";
  int width = 540; // window size in screen coordinates; a phone-like portrait by default
  int height = 960;
  bool offscreen = false; // SDL's offscreen driver: hidden window, no display needed
  bool resizable = true;
  bool vsync = true;
};

class GlDevice {
public:
  // The device, or null with `error` set when no window or GL context can be made.
  static std::unique_ptr<GlDevice> Create(const GlDeviceOptions& options, std::string* error = nullptr);
  ~GlDevice();
  GlDevice(const GlDevice&) = delete;
  GlDevice& operator=(const GlDevice&) = delete;

  static GlDevice* Current(); // null when none exists

  SDL_Window* window() const { return window_; }
  // The size of the default framebuffer in pixels (can exceed the window size on high-dpi screens).
  int drawableWidth() const;
  int drawableHeight() const;
  bool isES() const { return es_; }
  bool offscreen() const { return offscreen_; }
  const std::string& glVersion() const { return version_; }
  // Shader source header for this context: "#version 300 es" or "#version 330 core".
  const char* shaderHeader() const;

  // Shows the frame. Offscreen, where no display paces the loop, the frame before this one is
  // waited for first: at most one frame is queued (a threaded software renderer otherwise keeps
  // taking memory for every frame submitted and not yet drawn).
  void SwapBuffers();
  // Counts contexts made in this process, so GPU objects made for an older context are not reused.
  uint32_t generation() const { return generation_; }

private:
  GlDevice() = default;
  // Both backends (GlDeviceShared.cpp): a new device, its context current, reads the GL version
  // and becomes the current device of a new generation; a device going away stops being current.
  void BecomeCurrent();
  void StopBeingCurrent();
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool es_ = true;
  bool offscreen_ = false;
  bool ownsVideo_ = false;
  std::string version_;
  uint32_t generation_ = 0;
#if !defined(__EMSCRIPTEN__) // the browser paces its frames itself
  void* inFlight_ = nullptr; // offscreen: the fence of the last frame shown (a GLsync)
#endif
};

} // namespace eng
