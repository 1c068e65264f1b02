#include "engine/core/Screen.hpp"

#include "engine/core/Services.hpp"

namespace eng {
namespace {
struct ScreenState {
  int width = 1080, height = 1920;
  Rect safe{0, 0, 0, 0};
  float dpi = 420;
  uint32_t changes = 0;
};

// An engine starts with the screen of the process (the device, as a window or device profile set
// it before the engine was made); what is set while it runs is its own.
ScreenState& S() { return InheritedService<ScreenState>(); }
} // namespace

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
Rect Screen::safeArea() {
  if (S().safe.width <= 0 || S().safe.height <= 0)
    return Rect(0, 0, static_cast<float>(S().width), static_cast<float>(S().height));
  return S().safe;
}
float Screen::dpi() { return S().dpi; }
void Screen::SetSize(int w, int h) {
  if (w == S().width && h == S().height) return;
  S().width = w;
  S().height = h;
  ++S().changes;
}
void Screen::SetSafeArea(Rect area) {
  if (area == S().safe) return;
  S().safe = area;
  ++S().changes;
}
void Screen::SetDpi(float d) { S().dpi = d; }
uint32_t Screen::changeCount() { return S().changes; }

} // namespace eng
