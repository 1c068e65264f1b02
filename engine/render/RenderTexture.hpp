#pragma once
// Render textures and the active render target.
//
// A render texture is a GPU colour buffer (with an optional depth buffer) that cameras and the
// clear and read-back operations can target. RenderTexture::active() is the current target; an
// empty handle means the screen. Without a GPU (the null path) a render texture keeps its
// colour buffer in memory, so clearing and reading back still give the right pixels.
#include <cstdint>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"

namespace eng {

class Texture2D;

enum class RenderTextureFormat : int32_t { ARGB32 = 0, Depth = 1, ARGBHalf = 2, Default = 7, RGB565 = 4, R8 = 16 };

class RenderTexture : public Object {
public:
  // depth: bits of the depth buffer (0, 16 or 24).
  RenderTexture(int width, int height, int depth, RenderTextureFormat format = RenderTextureFormat::ARGB32);
  ~RenderTexture() override;

  int width() const { return width_; }
  int height() const { return height_; }
  int depth() const { return depth_; }
  RenderTextureFormat format() const { return format_; }

  // Makes the GPU buffers now (otherwise on first use); false when a GPU is there and refuses.
  bool Create();
  bool isCreated() const { return created_; }
  // Frees the GPU buffers; they are made again on next use, with undefined contents.
  void Release();

  static Ref<RenderTexture> active();
  static void SetActive(const Ref<RenderTexture>& target);

  // Internal (drawing): binds this texture's framebuffer; returns false when it cannot.
  bool BindFramebuffer();
  uint32_t colorTextureId() const { return colorTex_; }
  // The colour buffer of the null path, rows bottom-up.
  std::vector<Color32>& cpuPixels() { return cpu_; }

protected:
  void OnObjectDestroy() override;

private:
  int width_, height_, depth_;
  RenderTextureFormat format_;
  bool created_ = false;
  uint32_t generation_ = 0; // of the GL context the buffers belong to
  uint32_t fbo_ = 0, colorTex_ = 0, depthRb_ = 0;
  std::vector<Color32> cpu_;
};

// Operations on the active render target (the screen when none is set).
namespace RenderTarget {
// Width and height in pixels of the active target.
Vector2Int Size();
// Clears the active target.
void Clear(bool clearDepth, bool clearColor, Color color, float depth = 1.0f);
// Reads `source` (pixels, origin bottom-left) of the active target into `texture` at
// (destX, destY) of its CPU pixels. Parts outside either side are skipped. The texture must be
// readable; the caller applies it.
void ReadPixels(Texture2D& texture, Rect source, int destX, int destY);
// Reads the whole active target as RGBA, rows bottom-up.
std::vector<Color32> ReadAll(int& width, int& height);
} // namespace RenderTarget

} // namespace eng
