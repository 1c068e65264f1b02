#pragma once
// Device features with a desktop fallback: vibration and the clipboard.
#include <string>

namespace eng {

class Handheld {
public:
  // The platform's default short vibration. On the desktop: a rumble of the first haptic
  // device SDL finds, or nothing when there is none.
  static void Vibrate();
  // Desktop rumble; `strength` 0..1, `milliseconds` typically 10. Returns whether a device played it.
  static bool Rumble(float strength, int milliseconds);
  // How many pulses were asked for since start (tests, diagnostics).
  static int vibrateCount();
};

class Clipboard {
public:
  // Puts `text` on the system clipboard; false when there is none (no video subsystem).
  static bool SetText(const std::string& text);
  // The last text given to SetText, whether or not the system took it.
  static const std::string& lastText();
};

} // namespace eng
