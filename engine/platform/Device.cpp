#include "engine/platform/Device.hpp"

#include <SDL.h>

#include <algorithm>

#include "engine/core/Services.hpp"

namespace eng {

namespace {
// The engine's device counters (what tests read back); the haptic device itself is the
// process's, opened once.
struct DeviceCounters {
  int vibrations = 0;
  std::string lastClipboard;
};
DeviceCounters& Counters() { return CurrentService<DeviceCounters>(); }

SDL_Haptic* OpenHaptic() {
  static bool tried = false;
  static SDL_Haptic* haptic = nullptr;
  if (tried) return haptic;
  tried = true;
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return nullptr;
  if (SDL_NumHaptics() <= 0) return nullptr;
  haptic = SDL_HapticOpen(0);
  if (haptic && SDL_HapticRumbleInit(haptic) != 0) {
    SDL_HapticClose(haptic);
    haptic = nullptr;
  }
  return haptic;
}
} // namespace

void Handheld::Vibrate() { Rumble(1.0f, 400); }

bool Handheld::Rumble(float strength, int milliseconds) {
  ++Counters().vibrations;
  SDL_Haptic* h = OpenHaptic();
  if (!h) return false;
  return SDL_HapticRumblePlay(h, std::clamp(strength, 0.0f, 1.0f), static_cast<Uint32>(std::max(milliseconds, 0))) == 0;
}

int Handheld::vibrateCount() { return Counters().vibrations; }

bool Clipboard::SetText(const std::string& text) {
  Counters().lastClipboard = text;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  return SDL_SetClipboardText(text.c_str()) == 0;
}

const std::string& Clipboard::lastText() { return Counters().lastClipboard; }

bool ShareSheet::Offer(const std::string& /*text*/, const std::string& /*imagePath*/) { return false; }

} // namespace eng
