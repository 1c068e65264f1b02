#pragma once
// 2D textures: size, format, sampling modes and, while the texture is readable, its pixels on the
// CPU. The GPU copy lives elsewhere (the drawing side) and follows `gpuVersion()`.
//
// Pixel order everywhere: rows bottom-up, index x + y * width, y = 0 the bottom row.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"

namespace eng {

enum class TextureFormat : int32_t {
  Alpha8 = 1, // alpha only; colour reads back white
  RGB24 = 3,  // no alpha; alpha reads back 1
  RGBA32 = 4,
  R8 = 63, // red only; green and blue read back 0, alpha 1
};

enum class FilterMode : int32_t { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode : int32_t { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };

class Texture2D : public Object {
public:
  // Largest side accepted; larger sizes are refused with ArgumentError.
  static constexpr int kMaxSize = 16384;

  // A readable texture of the given size, every pixel transparent black (alpha 1 for formats
  // without alpha). Raises ArgumentError for sides outside 1..kMaxSize.
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = true);
  ~Texture2D() override;

  // A run-time asset of one colour (owned by the engine's asset list; destroy it to free it).
  static Ref<Texture2D> CreateSolid(int width, int height, Color32 color);

  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  bool mipChain() const { return mipChain_; }
  // False once Apply(..., true) has released the CPU pixels; pixel access then raises
  // InvalidOperationError naming the texture.
  bool isReadable() const { return readable_; }

  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;
  int anisoLevel = 1;

  // Pixel access (readable textures only).
  std::vector<Color32> GetPixels32() const;
  std::vector<Color> GetPixels() const;
  // Read-only view of the pixels without a copy; valid until the next change of size or pixels.
  std::span<const Color32> PixelView() const;
  // `pixels` must hold width * height entries; ArgumentError otherwise.
  void SetPixels32(const std::vector<Color32>& pixels);
  void SetPixels(const std::vector<Color>& pixels);
  // Coordinates outside the texture follow `wrapMode` (Repeat/Mirror wrap, Clamp clamps).
  Color GetPixel(int x, int y) const;
  Color32 GetPixel32(int x, int y) const;
  // Coordinates outside the texture raise ArgumentOutOfRangeError.
  void SetPixel(int x, int y, Color color);

  // Hands the current pixels to the GPU side (bumps gpuVersion). With makeNoLongerReadable the
  // CPU pixels are released once the GPU side has taken them (see gpuPixels()).
  void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
  // New size (and format), readable again, every pixel transparent black. Raises ArgumentError
  // for sides outside 1..kMaxSize; returns true otherwise.
  bool Reinitialize(int width, int height);
  bool Reinitialize(int width, int height, TextureFormat format, bool mipChain);

  // Decodes PNG or JPEG bytes into the texture, taking the image's size; the format becomes
  // RGB24 for images without alpha, RGBA32 otherwise. Returns false on bytes that do not decode
  // (the texture is then left exactly as it was). The texture is applied afterwards; with
  // markNonReadable it stops being readable.
  bool LoadImage(std::span<const uint8_t> bytes, bool markNonReadable = false);
  // PNG file bytes of the pixels (RGB for RGB24, RGBA otherwise); readable textures only.
  std::vector<uint8_t> EncodeToPNG() const;

  // --- Seam for the GPU side (kept in separate files by the drawing code) ---
  // Bumped by every Apply, LoadImage and Reinitialize: a GPU copy older than this is stale.
  uint32_t gpuVersion() const { return gpuVersion_; }
  // Opaque GPU-side object; the CPU side never touches it except to hand it to onDestroyGpu.
  void* gpuHandle = nullptr;
  // Called once when a texture with a non-null gpuHandle goes away.
  static std::function<void(Texture2D&)> onDestroyGpu;
  // The pixels the GPU side uploads: the CPU pixels, also after Apply(..., true) until the GPU
  // side calls ReleaseGpuPixels() after its upload. Empty when there is nothing to upload.
  std::span<const Color32> gpuPixels() const { return pixels_; }
  void ReleaseGpuPixels();

protected:
  void OnObjectDestroy() override;

private:
  void RequireReadable(const char* operation) const;
  void ResetPixels(int width, int height, TextureFormat format, bool mipChain);
  Color32 Stored(Color32 c) const; // what the format keeps of a colour
  void DestroyGpu();

  int width_ = 0;
  int height_ = 0;
  TextureFormat format_ = TextureFormat::RGBA32;
  bool mipChain_ = true;
  bool readable_ = true;
  bool releasePending_ = false; // unreadable, pixels kept until the GPU side has them
  uint32_t gpuVersion_ = 0;
  std::vector<Color32> pixels_;
};

// Asset loaders for ".png", ".jpg" and ".jpeg" (textures named after the file without its ending).
void RegisterTextureLoaders();

} // namespace eng
