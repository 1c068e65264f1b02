#pragma once
// The drawn frame read back: as pixels, as a texture, or written to a PNG file.
#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"

namespace eng {

class Texture2D;

namespace Screenshot {
// The screen's pixels as drawn so far this frame (read before the window shows it), RGBA rows
// bottom-up. Without a GPU: an empty list and zero size.
std::vector<Color32> CapturePixels(int& width, int& height);
// A new readable RGBA texture of the screen's pixels; empty without a GPU. The caller owns it.
Ref<Texture2D> CaptureTexture();
// Writes the screen's pixels to a PNG file; false with `error` set when there is no frame or
// the file cannot be written. The parent directory must exist.
bool WritePng(const std::string& path, std::string* error = nullptr);
// Writes RGBA pixels (rows bottom-up) as PNG.
bool WritePixelsPng(const std::string& path, int width, int height, const std::vector<Color32>& pixels,
                    std::string* error = nullptr);
} // namespace Screenshot

} // namespace eng
