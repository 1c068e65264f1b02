/*
 * Plays rumbles on a haptic device and puts text on the clipboard through SDL, reporting failure
 * by return value. Both halves record the request before trying the hardware, so the pulse count
 * and the last text also cover requests that nothing could carry out.
 */
#include "engine/platform/Device.hpp"

#include <SDL.h>

#include <algorithm>

namespace eng {

namespace {
int g_vibrations = 0;
std::string g_lastClipboard;

SDL_Haptic* OpenHaptic() {
  static bool tried = false;
  static SDL_Haptic* haptic = nullptr;
  if (tried) return haptic;
  // Set before the attempt, so a failure is final too: later calls return null without asking SDL
  // again.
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

void Handheld::Vibrate() { Rumble(1.0f, 400); }

bool Handheld::Rumble(float strength, int milliseconds) {
  ++g_vibrations;
  SDL_Haptic* h = OpenHaptic();
  if (!h) return false;
  // Strength 1.5 plays as 1.0, and a negative duration becomes 0 before the unsigned cast, which
  // would otherwise make it huge.
  return SDL_HapticRumblePlay(h, std::clamp(strength, 0.0f, 1.0f), static_cast<Uint32>(std::max(milliseconds, 0))) == 0;
}

int Handheld::vibrateCount() { return g_vibrations; }

bool Clipboard::SetText(const std::string& text) {
  g_lastClipboard = text;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  return SDL_SetClipboardText(text.c_str()) == 0;
}

const std::string& Clipboard::lastText() { return g_lastClipboard; }

} // namespace eng
