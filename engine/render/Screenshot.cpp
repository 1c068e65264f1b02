/*
 * Reads the screen back and hands it on as pixels, a texture or a PNG file. Both CaptureTexture
 * and WritePng start from CapturePixels and take an empty list as the sign that there is no frame.
 */
#include "engine/render/Screenshot.hpp"

#include <stb/stb_image_write.h>

#include "engine/core/Assets.hpp"
#include "engine/render/GlDevice.hpp"
#include "engine/render/RenderTexture.hpp"
#include "engine/render/Texture2D.hpp"

namespace eng::Screenshot {

std::vector<Color32> CapturePixels(int& width, int& height) {
  width = height = 0;
  if (!GlDevice::Current()) return {};
  Ref<RenderTexture> previous = RenderTexture::active();
  // ReadAll follows the active target, so the screen is selected for the read and the caller's
  // target put back after it.
  RenderTexture::SetActive(Ref<RenderTexture>());
  std::vector<Color32> pixels = RenderTarget::ReadAll(width, height);
  RenderTexture::SetActive(previous);
  return pixels;
}

Ref<Texture2D> CaptureTexture() {
  int w = 0, h = 0;
  std::vector<Color32> pixels = CapturePixels(w, h);
  if (pixels.empty()) return {};
  auto tex = Assets::Create<Texture2D>(w, h, TextureFormat::RGBA32, false);
  // Alpha is kept as it was read, unlike in WritePng, which forces it to 255.
  tex->SetPixels32(pixels);
  tex->Apply();
  return tex;
}

bool WritePixelsPng(const std::string& path, int width, int height, const std::vector<Color32>& pixels,
                    std::string* error) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    if (error) *error = "no frame to write";
    return false;
  }
  // Our rows run bottom-up; PNG rows run top-down: start at the last row with a negative stride.
  const auto* last = reinterpret_cast<const unsigned char*>(pixels.data() + static_cast<size_t>(width) * (height - 1));
  // For a 4 x 3 image the pointer starts at pixel 8 and the stride is -16 bytes, so the rows are
  // taken in the order 2, 1, 0.
  if (!stbi_write_png(path.c_str(), width, height, 4, last, -width * 4)) {
    if (error) *error = path + ": could not be written";
    return false;
  }
  return true;
}

bool WritePng(const std::string& path, std::string* error) {
  int w = 0, h = 0;
  std::vector<Color32> pixels = CapturePixels(w, h);
  if (pixels.empty()) {
    if (error) *error = "no GPU frame to capture (drawing is off)";
    return false;
  }
  // Screens are opaque; what the read-back says about alpha is the blend's bookkeeping.
  for (Color32& p : pixels) p.a = 255;
  return WritePixelsPng(path, w, h, pixels, error);
}

} // namespace eng::Screenshot
