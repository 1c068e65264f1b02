/*
 * Keeps one screen state for the whole program, which the setters overwrite and the getters read.
 * Callers can compare changeCount() with an earlier value to notice a new size or safe area;
 * setting an equal value or changing the density does not count.
 */
#include "engine/core/Screen.hpp"

namespace eng {
namespace {
struct ScreenState {
  int width = 1080, height = 1920;
  Rect safe{0, 0, 0, 0};
  float dpi = 420;
  uint32_t changes = 0;
} g_screen;
} // namespace

int Screen::width() { return g_screen.width; }
int Screen::height() { return g_screen.height; }
Rect Screen::safeArea() {
  // One side at zero or below is enough to select the whole screen, so the initial empty rectangle
  // follows later size changes.
  if (g_screen.safe.width <= 0 || g_screen.safe.height <= 0)
    return Rect(0, 0, static_cast<float>(g_screen.width), static_cast<float>(g_screen.height));
  return g_screen.safe;
}
float Screen::dpi() { return g_screen.dpi; }
void Screen::SetSize(int w, int h) {
  if (w == g_screen.width && h == g_screen.height) return;
  g_screen.width = w;
  g_screen.height = h;
  ++g_screen.changes;
}
void Screen::SetSafeArea(Rect area) {
  if (area == g_screen.safe) return;
  g_screen.safe = area;
  ++g_screen.changes;
}
void Screen::SetDpi(float d) { g_screen.dpi = d; }
uint32_t Screen::changeCount() { return g_screen.changes; }

} // namespace eng
