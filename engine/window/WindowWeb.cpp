// The web side of the window system: the browser's touch, mouse, resize, visibility and focus
// events on the page's canvas. Events arrive between frames; pointers are queued for the next
// input phase, a hidden tab pauses at once (rAF stops there, so no frame would come to do it).
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/window/Window.hpp"

namespace eng {

namespace {
constexpr const char* kCanvas = "#canvas";
WindowSystem* g_window = nullptr; // the window system that installed the callbacks

// The safe area's insets in CSS pixels (top, right, bottom, left) from the browser's
// env(safe-area-inset-*), read through a hidden probe element.
EM_JS(void, ReadSafeInsets, (double* out), {
  var probe = document.getElementById('safe-area-probe');
  if (!probe) {
    probe = document.createElement('div');
    probe.id = 'safe-area-probe';
    probe.style.cssText = 'position:fixed;left:0;top:0;visibility:hidden;pointer-events:none;' +
      'padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)';
    document.body.appendChild(probe);
  }
  var cs = getComputedStyle(probe);
  var names = ['paddingTop', 'paddingRight', 'paddingBottom', 'paddingLeft'];
  for (var i = 0; i < 4; ++i) HEAPF64[(out >> 3) + i] = parseFloat(cs[names[i]]) || 0;
});
} // namespace

struct WebWindowEvents {
  static Vector2 ToScreen(double cssX, double cssY) {
    double cw = 1, ch = 1;
    emscripten_get_element_css_size(kCanvas, &cw, &ch);
    const float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    const float x = static_cast<float>(cssX / std::max(cw, 1.0)) * sw;
    const float y = static_cast<float>(cssY / std::max(ch, 1.0)) * sh;
    return {x, sh - y};
  }

  static EM_BOOL Touch(int type, const EmscriptenTouchEvent* e, void*) {
    WindowSystem* w = g_window;
    if (!w) return EM_FALSE;
    for (int i = 0; i < e->numTouches; ++i) {
      const EmscriptenTouchPoint& t = e->touches[i];
      if (!t.isChanged) continue;
      const Vector2 pos = ToScreen(t.targetX, t.targetY);
      const bool down = type == EMSCRIPTEN_EVENT_TOUCHSTART;
      const int id = w->FingerPointer(t.identifier, down);
      if (id < 0) continue;
      if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
        w->fingers_[static_cast<size_t>(id)].used = false;
        w->pending_.push_back({WindowPointer::Phase::Up, id, pos});
      } else {
        w->pending_.push_back({down ? WindowPointer::Phase::Down : WindowPointer::Phase::Move, id, pos});
      }
    }
    return EM_TRUE; // no mouse copies of the touch, no scrolling or zooming of the page
  }

  static EM_BOOL Mouse(int type, const EmscriptenMouseEvent* e, void*) {
    WindowSystem* w = g_window;
    if (!w || e->button != 0) return EM_FALSE;
    const Vector2 pos = ToScreen(e->targetX, e->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
      w->mouseDown_ = true;
      w->pending_.push_back({WindowPointer::Phase::Down, -1, pos});
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
      if (!w->mouseDown_) return EM_TRUE;
      w->mouseDown_ = false;
      w->pending_.push_back({WindowPointer::Phase::Up, -1, pos});
    } else if (w->mouseDown_) {
      w->pending_.push_back({WindowPointer::Phase::Move, -1, pos});
    }
    return EM_TRUE;
  }

  static EM_BOOL Resize(int, const EmscriptenUiEvent*, void*) {
    if (g_window) g_window->resized_ = true;
    return EM_FALSE;
  }
  static EM_BOOL Orientation(int, const EmscriptenOrientationChangeEvent*, void*) {
    if (g_window) g_window->resized_ = true;
    return EM_FALSE;
  }

  static EM_BOOL Visibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    WindowSystem* w = g_window;
    Engine* engine = Engine::Current();
    if (!w || !engine) return EM_FALSE;
    if (e->hidden && !w->minimised_) engine->SetPaused(true);
    if (!e->hidden && w->minimised_) engine->SetPaused(false);
    w->minimised_ = e->hidden != 0;
    w->resized_ = true;
    return EM_FALSE;
  }

  static EM_BOOL Focus(int type, const EmscriptenFocusEvent*, void*) {
    if (Engine* engine = Engine::Current()) engine->SetFocused(type == EMSCRIPTEN_EVENT_FOCUS);
    return EM_FALSE;
  }

  static void Install(WindowSystem* w) {
    g_window = w;
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, &Touch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, &Touch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, &Touch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, &Touch);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, &Mouse);
    // Moves and lifts outside the canvas still belong to a press that began on it. (The canvas
    // fills the page from its top-left corner, so the window's coordinates are the canvas's.)
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, &Mouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, &Mouse);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, &Resize);
    emscripten_set_orientationchange_callback(nullptr, EM_TRUE, &Orientation);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, &Visibility);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, &Focus);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, &Focus);
  }

  static void Uninstall() {
    g_window = nullptr;
    emscripten_html5_remove_all_event_listeners();
  }
};

void WindowSystem::ApplyPageSize() {
  resized_ = false;
  if (!device_) return;
  // The canvas fills the page (CSS); its drawing buffer is that size at the device pixel ratio.
  double cw = 0, ch = 0;
  emscripten_get_element_css_size(kCanvas, &cw, &ch);
  const double ratio = emscripten_get_device_pixel_ratio();
  const int pw = std::max(1, static_cast<int>(std::lround(cw * ratio)));
  const int ph = std::max(1, static_cast<int>(std::lround(ch * ratio)));
  int ow = 0, oh = 0;
  emscripten_get_canvas_element_size(kCanvas, &ow, &oh);
  if (ow != pw || oh != ph) emscripten_set_canvas_element_size(kCanvas, pw, ph);
  UpdateScreenSize();
  double inset[4] = {0, 0, 0, 0}; // top, right, bottom, left in CSS pixels
  ReadSafeInsets(inset);
  const auto px = [&](double css) { return static_cast<float>(css * ratio); };
  const float w = static_cast<float>(pw), h = static_cast<float>(ph);
  // Screen pixels have their origin bottom-left: the bottom inset is the rectangle's y.
  Screen::SetSafeArea(Rect(px(inset[3]), px(inset[2]), std::max(0.0f, w - px(inset[1]) - px(inset[3])),
                           std::max(0.0f, h - px(inset[0]) - px(inset[2]))));
}

void WindowSystem::Present() {
  // The browser shows the frame when the animation frame callback returns; nothing to wait for.
  nextFrame_ = std::chrono::steady_clock::now();
}

void WindowSystem::Input() {
  framePointers_.clear();
  if (!device_) {
    if (hooked_) WebWindowEvents::Uninstall();
    hooked_ = false;
    return;
  }
  if (!hooked_) {
    WebWindowEvents::Install(this);
    hooked_ = true;
  }
  if (resized_) ApplyPageSize();
  std::vector<WindowPointer> events;
  events.swap(pending_);
  for (const WindowPointer& p : events) Emit(p);
}

} // namespace eng
