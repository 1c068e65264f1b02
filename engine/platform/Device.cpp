/*
 * Drives vibration and the clipboard through SDL, noting each such request in the engine's
 * counters before trying the system, so the counts hold even when the call returns false.
 */
#include "engine/platform/Device.hpp"

#include <SDL.h>

#include <algorithm>

#include "engine/platform/DeviceCounters.hpp"

namespace eng {

namespace {
// The haptic device is the process's, opened once.
SDL_Haptic* OpenHaptic() {
  static bool tried = false;
  static SDL_Haptic* haptic = nullptr;
  if (tried) return haptic;
  // Set before the attempt, so a failure is remembered and later calls return null without asking
  // SDL again.
  tried = true;
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return nullptr;
  if (SDL_NumHaptics() <= 0) return nullptr;
  haptic = SDL_HapticOpen(0);
  // A device that opens but cannot rumble is closed and treated as none.
  if (haptic && SDL_HapticRumbleInit(haptic) != 0) {
    SDL_HapticClose(haptic);
    haptic = nullptr;
  }
  return haptic;
}
} // namespace

bool Handheld::Rumble(float strength, int milliseconds) {
  ++DeviceCountsOfEngine().vibrations;
  SDL_Haptic* h = OpenHaptic();
  if (!h) return false;
  return SDL_HapticRumblePlay(h, std::clamp(strength, 0.0f, 1.0f), static_cast<Uint32>(std::max(milliseconds, 0))) == 0;
}

bool Clipboard::SetText(const std::string& text) {
  DeviceCountsOfEngine().lastClipboard = text;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  return SDL_SetClipboardText(text.c_str()) == 0;
}

bool ShareSheet::Offer(const std::string& /*text*/, const std::string& /*imagePath*/) { return false; }

} // namespace eng
