// The web's GL device: a WebGL 2 context (OpenGL ES 3.0) on the page's canvas. There is no
// display to look for and no offscreen driver: the canvas is the window, the browser presents.
#include <emscripten/html5.h>
#include <epoxy/gl.h>

#include "engine/render/GlDevice.hpp"

namespace eng {
namespace {
constexpr const char* kCanvas = "#canvas";
} // namespace

std::unique_ptr<GlDevice> GlDevice::Create(const GlDeviceOptions& o, std::string* error) {
  auto fail = [&](std::string why) -> std::unique_ptr<GlDevice> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (Current()) return fail("a GL device already exists");
  if (o.width <= 0 || o.height <= 0) return fail("window size must be positive");
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_FALSE;
  attrs.antialias = EM_FALSE;
  // Screenshots (the share sheet's picture) read the frame after it was shown.
  attrs.preserveDrawingBuffer = EM_TRUE;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(kCanvas, &attrs);
  if (ctx <= 0) return fail("no WebGL 2 context on " + std::string(kCanvas) + " (error " + std::to_string(ctx) + ")");
  if (emscripten_webgl_make_context_current(ctx) != EMSCRIPTEN_RESULT_SUCCESS) {
    emscripten_webgl_destroy_context(ctx);
    return fail("the WebGL 2 context cannot be made current");
  }
  std::unique_ptr<GlDevice> d(new GlDevice());
  d->context_ = reinterpret_cast<void*>(static_cast<intptr_t>(ctx));
  d->es_ = true;
  d->offscreen_ = false;
  d->ownsVideo_ = false; // no video subsystem to start or stop here
  d->BecomeCurrent();
  return d;
}

GlDevice::~GlDevice() {
  StopBeingCurrent();
  if (context_)
    emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<intptr_t>(context_)));
}

int GlDevice::drawableWidth() const {
  int w = 0, h = 0;
  emscripten_get_canvas_element_size(kCanvas, &w, &h);
  return w;
}
int GlDevice::drawableHeight() const {
  int w = 0, h = 0;
  emscripten_get_canvas_element_size(kCanvas, &w, &h);
  return h;
}

const char* GlDevice::shaderHeader() const {
  return "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n";
}

void GlDevice::SwapBuffers() {} // the browser presents when the frame's callback returns

} // namespace eng
