#pragma once
// The screen: size in pixels, the safe area (the part not covered by a notch or a gesture bar)
// and the pixel density. The window (or a device profile in headless runs) sets them.
#include "engine/core/Math.hpp"

namespace eng {

class Screen {
public:
  static int width();
  static int height();
  static Rect safeArea(); // pixels, origin bottom-left
  static float dpi();
  // Set by the window, a device profile, or a test. A safe area of zero size means the whole screen.
  static void SetSize(int width, int height);
  static void SetSafeArea(Rect area);
  static void SetDpi(float dpi);
  // Grows whenever size or safe area change.
  static uint32_t changeCount();
};

} // namespace eng
