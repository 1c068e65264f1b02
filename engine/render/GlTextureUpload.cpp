/*
 * Hangs a small heap record on a texture's gpuHandle that says which GL name it has, for which
 * context and at which pixel version. GlTextureOf creates or refreshes the record when the texture
 * is drawn, and the destroy hook frees it with the texture.
 */
#include "engine/render/GlTextureUpload.hpp"

#include <epoxy/gl.h>

#include "engine/render/GlDevice.hpp"
#include "engine/render/Texture2D.hpp"

namespace eng {
namespace {
struct GpuTexture {
  GLuint id = 0;
  uint32_t version = 0;
  uint32_t generation = 0; // of the device the name belongs to
  // Tells a new record from one uploaded at version 0.
  bool uploaded = false;
};

GLint WrapOf(TextureWrapMode m) {
  switch (m) {
  case TextureWrapMode::Clamp:
    return GL_CLAMP_TO_EDGE;
  case TextureWrapMode::Mirror:
  case TextureWrapMode::MirrorOnce:
    return GL_MIRRORED_REPEAT;
  default:
    return GL_REPEAT;
  }
}
} // namespace

void InstallTextureGpuHook() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  Texture2D::onDestroyGpu = [](Texture2D& t) {
    auto* g = static_cast<GpuTexture*>(t.gpuHandle);
    t.gpuHandle = nullptr;
    if (!g) return;
    GlDevice* d = GlDevice::Current();
    // A name from an older context is not deleted, as it may now belong to another texture; the
    // record itself is freed regardless.
    if (d && g->id && g->generation == d->generation()) glDeleteTextures(1, &g->id);
    delete g;
  };
}

uint32_t GlTextureOf(Texture2D& t, GlDevice& device) {
  auto* g = static_cast<GpuTexture*>(t.gpuHandle);
  if (!g) {
    g = new GpuTexture();
    t.gpuHandle = g;
  }
  if (g->generation != device.generation()) *g = GpuTexture{};
  if (!g->id) {
    glGenTextures(1, &g->id);
    g->generation = device.generation();
  }
  // Bound even when nothing is stale, so the texture is left on the active unit.
  glBindTexture(GL_TEXTURE_2D, g->id);
  if (g->uploaded && g->version == t.gpuVersion()) return g->id;
  auto pixels = t.gpuPixels();
  // GL reads width times height pixels, 16 for a 4 by 4 texture, so any other count is not
  // uploaded.
  if (pixels.size() == static_cast<size_t>(t.width()) * static_cast<size_t>(t.height())) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Mipmaps of non-power-of-two textures are fine in ES 3.0.
    const bool mips = t.mipChain() && t.filterMode != FilterMode::Point;
    if (mips) glGenerateMipmap(GL_TEXTURE_2D);
    const GLint mag = t.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    const GLint min = t.filterMode == FilterMode::Point ? GL_NEAREST
                      : mips
                          ? (t.filterMode == FilterMode::Trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                          : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, WrapOf(t.wrapMode));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, WrapOf(t.wrapMode));
    // glTexImage2D has copied the pixels by now, so they can be let go.
    t.ReleaseGpuPixels();
  }
  g->version = t.gpuVersion();
  g->uploaded = true;
  return g->id;
}

} // namespace eng
