/*
 * Keeps the device and pointer state that the platform sides of the window system share. Open
 * creates a device and passes it to Adopt, which takes ownership and sets the screen size.
 * Platform handlers turn finger ids into slots through FingerPointer, and Emit routes the
 * resulting pointer events.
 */
#include "engine/window/Window.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/input/EventSystem.hpp"

namespace eng {

WindowSystem::WindowSystem() = default;
WindowSystem::~WindowSystem() { Close(); }

bool WindowSystem::Open(const GlDeviceOptions& options, std::string* error) {
  if (device_) return true;
  return Adopt(GlDevice::Create(options, error));
}

bool WindowSystem::Adopt(std::unique_ptr<GlDevice> device) {
  if (!device) return false;
  // With a device already held, the one passed in is destroyed on return.
  if (device_) return true;
  device_ = std::move(device);
  UpdateScreenSize();
  nextFrame_ = std::chrono::steady_clock::now();
  return true;
}

void WindowSystem::Close() { device_.reset(); }

std::unique_ptr<GlDevice> WindowSystem::ReleaseDevice() { return std::move(device_); }

void WindowSystem::UpdateScreenSize() {
  if (!device_) return;
  Screen::SetSize(device_->drawableWidth(), device_->drawableHeight());
}

int WindowSystem::FingerPointer(int64_t fingerId, bool create) {
  for (size_t i = 0; i < fingers_.size(); ++i)
    if (fingers_[i].used && fingers_[i].id == fingerId) return static_cast<int>(i);
  // -2, because -1 is the mouse's pointer id.
  if (!create) return -2;
  // Freed slots are reused before the list grows: with fingers 0 and 1 down, lifting 0 gives the
  // next touch id 0 while 1 keeps its own.
  for (size_t i = 0; i < fingers_.size(); ++i)
    if (!fingers_[i].used) {
      fingers_[i] = {true, fingerId};
      return static_cast<int>(i);
    }
  fingers_.push_back({true, fingerId});
  return static_cast<int>(fingers_.size() - 1);
}

void WindowSystem::Emit(const WindowPointer& p) {
  // Recorded before routing, so framePointers() sees the event with or without a sink.
  framePointers_.push_back(p);
  if (pointerSink) {
    pointerSink(p);
    return;
  }
  const auto phase = p.phase == WindowPointer::Phase::Down ? PointerSample::Phase::Down
                     : p.phase == WindowPointer::Phase::Up ? PointerSample::Phase::Up
                                                           : PointerSample::Phase::Move;
  EventSystem::Get().Feed(phase, p.pointerId, p.position);
}

} // namespace eng
