#pragma once
// Device features with a desktop fallback: vibration, the clipboard and the share sheet.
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

class ShareSheet {
public:
  // Offers `text` and, where the platform takes files, the PNG at `imagePath` (may be empty) to
  // the system's share sheet: the browser's navigator.share on the web. False where there is no
  // sheet (the desktop) or the platform refused it at once.
  static bool Offer(const std::string& text, const std::string& imagePath);
};

} // namespace eng
