// What the desktop and the web GL devices share: the one current device and the count of
// contexts made in this process.
#include <epoxy/gl.h>

#include "engine/render/GlDevice.hpp"

namespace eng {
namespace {
GlDevice* g_current = nullptr;
uint32_t g_generation = 0;
} // namespace

GlDevice* GlDevice::Current() { return g_current; }

void GlDevice::BecomeCurrent() {
  const GLubyte* v = glGetString(GL_VERSION);
  version_ = v ? reinterpret_cast<const char*>(v) : "";
  generation_ = ++g_generation;
  g_current = this;
}

void GlDevice::StopBeingCurrent() {
  if (g_current == this) g_current = nullptr;
}

} // namespace eng
