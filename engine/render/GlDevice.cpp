/*
 * Creates the window and OpenGL context through SDL, tears them down, and paces frames when there
 * is no screen. Create picks the video driver, starts SDL, tries an ES context and then a desktop
 * core one, and registers the device as the current one, of which only one may exist. Whether the
 * device ended up ES and offscreen is remembered, and later decides the shader header and the work
 * done at each swap.
 */
#include "engine/render/GlDevice.hpp"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>

namespace eng {
namespace {

// Pixel format attributes must be set before the window is made, so every attempt builds its own
// window. A failure leaves window null, ready for the next attempt.
bool TryContext(SDL_Window*& window, void*& context, const GlDeviceOptions& o, bool es) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.offscreen) flags |= SDL_WINDOW_HIDDEN;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!window) return false;
  context = SDL_GL_CreateContext(window);
  if (!context) {
    SDL_DestroyWindow(window);
    window = nullptr;
    return false;
  }
  return true;
}
} // namespace

std::unique_ptr<GlDevice> GlDevice::Create(const GlDeviceOptions& o, std::string* error) {
  auto fail = [&](std::string why) -> std::unique_ptr<GlDevice> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (Current()) return fail("a GL device already exists");
  if (o.width <= 0 || o.height <= 0) return fail("window size must be positive");
  // Without a display SDL tries Wayland first, noisily, before it falls back: ask for the
  // offscreen driver outright when that is what the caller wants or all there can be.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const bool noDisplay = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
  // With no display and SDL_VIDEODRIVER unset or empty, the device goes offscreen even if the
  // caller wanted a window. A driver named there is left to try.
  bool offscreen = o.offscreen || (noDisplay && !(driver && *driver));
  // The hint outlives the device: set it either way, so a later real window is not offscreen.
  if (offscreen)
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  else
    SDL_ResetHint(SDL_HINT_VIDEODRIVER); // back to the environment's choice
  // Touches arrive as finger events; the mouse copies SDL would make of them would count twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return fail(std::string("SDL video could not start: ") + SDL_GetError());
  const char* current = SDL_GetCurrentVideoDriver();
  // The environment can select the offscreen driver too; vsync and frame pacing must follow the
  // driver really in use.
  if (current && std::string(current) == "offscreen") offscreen = true;

  std::unique_ptr<GlDevice> d(new GlDevice());
  d->ownsVideo_ = true;
  d->offscreen_ = offscreen;
  GlDeviceOptions opts = o;
  opts.offscreen = offscreen;
  SDL_Window* w = nullptr;
  void* ctx = nullptr;
  if (TryContext(w, ctx, opts, true)) {
    d->es_ = true;
  } else if (TryContext(w, ctx, opts, false)) {
    d->es_ = false;
  } else {
    // The message is read before SDL shuts down, while it still describes the failed context.
    std::string why = std::string("no OpenGL context: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // The subsystems were just released, so the destructor of d must not release them again.
    d->ownsVideo_ = false;
    return fail(why);
  }
  d->window_ = w;
  d->context_ = ctx;
  SDL_GL_MakeCurrent(w, ctx);
  if (o.vsync && !offscreen)
    SDL_GL_SetSwapInterval(1);
  else
    SDL_GL_SetSwapInterval(0);
  d->BecomeCurrent();
  return d;
}

GlDevice::~GlDevice() {
  // Teardown runs in reverse: the fence needs its context current, the context goes before its
  // window, and SDL's video comes last. Null checks let a half-built device pass through.
  StopBeingCurrent();
  if (inFlight_ && context_) {
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    glDeleteSync(static_cast<GLsync>(inFlight_));
  }
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int GlDevice::drawableWidth() const {
  int w = 0, h = 0;
  // Measured in pixels, which can exceed the window size on high-density displays: 800 units wide
  // at double scale gives 1600.
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}
int GlDevice::drawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

const char* GlDevice::shaderHeader() const {
  // GLSL requires the version line ahead of other code, so this text goes at the front of a shader
  // source.
  return es_ ? "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n" : "#version 330 core\n";
}

void GlDevice::SwapBuffers() {
  SDL_GL_SwapWindow(window_);
  if (!offscreen_) return;
  // Offscreen swaps have no display to hold them back. Waiting for the previous swap's fence keeps
  // the CPU at most one frame ahead of the GPU; the first swap has no fence and does not wait.
  if (inFlight_) {
    auto fence = static_cast<GLsync>(inFlight_);
    glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
    glDeleteSync(fence);
  }
  inFlight_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

} // namespace eng
