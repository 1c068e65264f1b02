// The desktop (and Android) side of the window system: SDL's events and frame pacing.
#include <SDL.h>

#include <thread>

#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/window/Window.hpp"

namespace eng {

void WindowSystem::Present() {
  if (!device_) return;
  device_->SwapBuffers();
  // Vsync normally holds the loop at the display's rate; Xvfb, the offscreen driver and some
  // desktops do not, so frames are kept to the target rate by sleeping until each is due. Frames
  // fall due on a fixed schedule, one frame after the previous due time, not after the moment
  // the last sleep ended: a sleep that ends late is made up in the next frame, so the average
  // rate is the target. A loop more than a frame behind starts the schedule again from now.
  // The offscreen driver runs unpaced (tests and screenshots want their frames at once).
  using Clock = std::chrono::steady_clock;
  const Clock::time_point now = Clock::now();
  if (targetFps <= 0 || device_->offscreen()) {
    nextFrame_ = now;
    return;
  }
  const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / targetFps));
  nextFrame_ += frame;
  if (now > nextFrame_ + frame)
    nextFrame_ = now;
  else if (now < nextFrame_)
    std::this_thread::sleep_until(nextFrame_);
}

bool WindowSystem::Handle(const SDL_Event& e) {
  Engine* engine = Engine::Current();
  const float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
  // Mouse coordinates are window units, top-left origin; the screen is pixels, bottom-left.
  auto fromWindow = [&](int x, int y) {
    int ww = 1, wh = 1;
    if (device_) SDL_GetWindowSize(device_->window(), &ww, &wh);
    const float fx = static_cast<float>(x) * sw / static_cast<float>(ww > 0 ? ww : 1);
    const float fy = static_cast<float>(y) * sh / static_cast<float>(wh > 0 ? wh : 1);
    return Vector2(fx, sh - fy);
  };
  switch (e.type) {
  case SDL_QUIT:
    if (engine) engine->RequestQuit();
    return true;
  case SDL_WINDOWEVENT:
    switch (e.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
      UpdateScreenSize();
      return true;
    case SDL_WINDOWEVENT_MINIMIZED:
      if (!minimised_ && engine) engine->SetPaused(true);
      minimised_ = true;
      return true;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      if (minimised_ && engine) engine->SetPaused(false);
      minimised_ = false;
      UpdateScreenSize();
      return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (engine) engine->SetFocused(true);
      return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (engine) engine->SetFocused(false);
      return true;
    default:
      return false;
    }
  // Android sends these when the app goes to the background and back.
  case SDL_APP_WILLENTERBACKGROUND:
    if (engine) engine->SetPaused(true);
    return true;
  case SDL_APP_DIDENTERFOREGROUND:
    if (engine) engine->SetPaused(false);
    return true;
  case SDL_MOUSEBUTTONDOWN:
    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
    mouseDown_ = true;
    Emit({WindowPointer::Phase::Down, -1, fromWindow(e.button.x, e.button.y)});
    return true;
  case SDL_MOUSEBUTTONUP:
    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
    if (!mouseDown_) return true;
    mouseDown_ = false;
    Emit({WindowPointer::Phase::Up, -1, fromWindow(e.button.x, e.button.y)});
    return true;
  case SDL_MOUSEMOTION:
    if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
    if (mouseDown_) Emit({WindowPointer::Phase::Move, -1, fromWindow(e.motion.x, e.motion.y)});
    return true;
  case SDL_FINGERDOWN:
  case SDL_FINGERMOTION:
  case SDL_FINGERUP: {
    // Finger positions are fractions of the window, top-left origin.
    const Vector2 pos{e.tfinger.x * sw, sh - e.tfinger.y * sh};
    const bool down = e.type == SDL_FINGERDOWN;
    const int id = FingerPointer(static_cast<int64_t>(e.tfinger.fingerId), down);
    if (id < 0) return true; // motion or lift of a finger we never saw touch down
    if (e.type == SDL_FINGERUP) {
      fingers_[static_cast<size_t>(id)].used = false;
      Emit({WindowPointer::Phase::Up, id, pos});
    } else {
      Emit({down ? WindowPointer::Phase::Down : WindowPointer::Phase::Move, id, pos});
    }
    return true;
  }
  default:
    return false;
  }
}

void WindowSystem::Input() {
  framePointers_.clear();
  if (!device_) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
}

} // namespace eng
