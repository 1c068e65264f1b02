/*
 * Gives drawing, clearing and read-back one current target: an off-screen colour buffer with
 * optional depth, or the screen when the handle is empty. With a GlDevice the GL objects are made
 * on demand, as SetActive calls BindFramebuffer and that calls Create. Without one, clears and
 * reads of a render texture work on its cpu_ array instead. The RenderTarget functions look up
 * RenderTexture::active(), and their GL paths bind it again before touching pixels. GL ids count
 * only while the device's generation equals the one stored beside them.
 */
#include "engine/render/RenderTexture.hpp"

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/core/Errors.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/Services.hpp"
#include "engine/render/GlDevice.hpp"
#include "engine/render/Texture2D.hpp"

namespace eng {
namespace {
// The engine's active render target.
struct ActiveTarget {
  // May still name a destroyed texture; active() swaps a dead handle for an empty one before
  // handing it out.
  Ref<RenderTexture> texture;
};
Ref<RenderTexture>& Active() { return CurrentService<ActiveTarget>().texture; }
} // namespace

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : width_(width), height_(height), depth_(depth), format_(format) {
  // Checked before the allocation below, where a negative size cast to size_t would turn into a
  // huge count.
  if (width <= 0 || height <= 0)
    throw ArgumentError("RenderTexture: size must be positive, got " + std::to_string(width) + " x " +
                        std::to_string(height));
  cpu_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Color32{0, 0, 0, 0});
}

RenderTexture::~RenderTexture() { Release(); }

// The screen is made current before the buffers go. Deleting the framebuffer first would leave the
// viewport at this texture's size.
void RenderTexture::OnObjectDestroy() {
  if (Active().Is(this)) SetActive(Ref<RenderTexture>());
  Release();
}

bool RenderTexture::Create() {
  GlDevice* d = GlDevice::Current();
  if (!d) {
    created_ = true; // the memory buffer is all there is
    return true;
  }
  // Buffers made in an earlier GL context do not count, even though their ids are still set.
  if (created_ && generation_ == d->generation() && fbo_) return true;
  // Old ids are forgotten, not deleted: in a new context the same numbers may belong to other
  // objects.
  fbo_ = colorTex_ = depthRb_ = 0;
  GLint prevFbo = 0;
  // Create can run in the middle of drawing, so the caller's framebuffer is remembered and bound
  // again below.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prevFbo);
  GLuint tex = 0, fbo = 0, rb = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // GL's default minifying filter expects mipmaps. Only level 0 exists here, so without this the
  // texture would be incomplete and could not be sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  if (depth_ > 0) {
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    // Depths of 1 to 16 get a 16-bit buffer and anything above gets 24 bits.
    glRenderbufferStorage(GL_RENDERBUFFER, depth_ > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb);
  }
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (ok) {
    // A new buffer starts transparent black, as the memory one does.
    glViewport(0, 0, width_, height_);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | (depth_ > 0 ? GL_DEPTH_BUFFER_BIT : 0));
  }
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prevFbo));
  // The id fields are still 0 on this path, so the next call tries again from the start.
  if (!ok) {
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
    if (rb) glDeleteRenderbuffers(1, &rb);
    return false;
  }
  fbo_ = fbo;
  colorTex_ = tex;
  depthRb_ = rb;
  generation_ = d->generation();
  created_ = true;
  return true;
}

// Deletes ids only in the context that made them, then zeroes them either way, so a second call
// (destroy, then destructor) does nothing. The memory buffer is kept.
void RenderTexture::Release() {
  GlDevice* d = GlDevice::Current();
  if (d && generation_ == d->generation()) {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colorTex_) glDeleteTextures(1, &colorTex_);
    if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
  }
  fbo_ = colorTex_ = depthRb_ = 0;
  created_ = false;
}

// Also false without a GPU, where Create succeeds but leaves fbo_ at 0.
bool RenderTexture::BindFramebuffer() {
  if (!Create() || !fbo_) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width_, height_);
  return true;
}

Ref<RenderTexture> RenderTexture::active() {
  if (!Active().isAlive()) Active() = Ref<RenderTexture>();
  return Active();
}

void RenderTexture::SetActive(const Ref<RenderTexture>& target) {
  // Stored before any GL work, so the active target changes without a GPU too.
  Active() = target.isAlive() ? target : Ref<RenderTexture>();
  GlDevice* d = GlDevice::Current();
  if (!d) return;
  if (RenderTexture* rt = Active().TryGet()) {
    if (rt->BindFramebuffer()) return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, d->drawableWidth(), d->drawableHeight());
}

namespace RenderTarget {

Vector2Int Size() {
  if (RenderTexture* rt = RenderTexture::active().TryGet()) return {rt->width(), rt->height()};
  if (GlDevice* d = GlDevice::Current()) return {d->drawableWidth(), d->drawableHeight()};
  return {Screen::width(), Screen::height()};
}

void Clear(bool clearDepth, bool clearColor, Color color, float depth) {
  RenderTexture* rt = RenderTexture::active().TryGet();
  if (GlDevice::Current()) {
    RenderTexture::SetActive(RenderTexture::active()); // make sure GL's binding matches
    GLbitfield bits = 0;
    if (clearColor) {
      glClearColor(color.r, color.g, color.b, color.a);
      // glClear obeys the write masks and the scissor box, so they are opened here and below;
      // otherwise state left by earlier drawing could limit the clear. They stay that way
      // afterwards.
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearDepth) {
      glClearDepthf(depth);
      glDepthMask(GL_TRUE);
      bits |= GL_DEPTH_BUFFER_BIT;
    }
    glDisable(GL_SCISSOR_TEST);
    if (bits) glClear(bits);
    return;
  }
  // Without a GPU only a render texture has pixels to fill; the screen and depth have none.
  if (rt && clearColor) std::fill(rt->cpuPixels().begin(), rt->cpuPixels().end(), ToColor32(color));
}

std::vector<Color32> ReadAll(int& width, int& height) {
  Vector2Int size = Size();
  width = size.x;
  height = size.y;
  std::vector<Color32> out(static_cast<size_t>(width) * static_cast<size_t>(height), Color32{0, 0, 0, 0});
  if (GlDevice::Current()) {
    RenderTexture::SetActive(RenderTexture::active());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  } else if (RenderTexture* rt = RenderTexture::active().TryGet()) {
    // With neither a GPU nor an active texture, the result stays transparent black at the screen's
    // size.
    out = rt->cpuPixels();
  }
  return out;
}

// Copies pixel by pixel so that each side is clipped on its own. With source.x = -2, width 5 and
// destX = 0, columns -2 and -1 are skipped and columns 0 to 2 land at 2 to 4. Skipped texture
// pixels keep their old values.
void ReadPixels(Texture2D& texture, Rect source, int destX, int destY) {
  int w = 0, h = 0;
  std::vector<Color32> src = ReadAll(w, h);
  const int sx = RoundToInt(source.x), sy = RoundToInt(source.y);
  const int sw = RoundToInt(source.width), sh = RoundToInt(source.height);
  std::vector<Color32> dst = texture.GetPixels32();
  const int tw = texture.width(), th = texture.height();
  for (int y = 0; y < sh; ++y) {
    const int ry = sy + y, ty = destY + y;
    if (ry < 0 || ry >= h || ty < 0 || ty >= th) continue;
    for (int x = 0; x < sw; ++x) {
      const int rx = sx + x, tx = destX + x;
      if (rx < 0 || rx >= w || tx < 0 || tx >= tw) continue;
      dst[static_cast<size_t>(tx + ty * tw)] = src[static_cast<size_t>(rx + ry * w)];
    }
  }
  texture.SetPixels32(dst);
}

} // namespace RenderTarget
} // namespace eng
