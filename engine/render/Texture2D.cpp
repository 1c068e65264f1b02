/*
 * Keeps a texture's pixels in memory as bottom-up rows of Color32, reduced on writing to what the
 * format can hold. Setters change only pixels_; Apply and Reinitialize raise gpuVersion_ to mark
 * new contents for the GPU side. Applying with makeNoLongerReadable closes CPU access at once, but
 * the pixels stay until ReleaseGpuPixels is called. LoadImage and Reinitialize replace size,
 * format and pixels together through ResetPixels, which also makes the texture readable again.
 */
#include "engine/render/Texture2D.hpp"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "engine/core/Assets.hpp"
#include "engine/core/Errors.hpp"
#include "engine/render/RenderTypes.hpp"

namespace eng {

// Shared by all textures and called while gpuHandle is still set. When it is empty, the handle is
// just cleared.
std::function<void(Texture2D&)> Texture2D::onDestroyGpu;

namespace {

std::string SizeText(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }

void CheckSize(const std::string& name, int w, int h) {
  if (w < 1 || h < 1 || w > Texture2D::kMaxSize || h > Texture2D::kMaxSize)
    throw ArgumentError((name.empty() ? std::string("Texture2D") : "Texture '" + name + "'") + ": size " +
                        SizeText(w, h) + " is outside 1.." + std::to_string(Texture2D::kMaxSize) + " per side");
}

// Maps any coordinate to 0..n-1; n must be at least 1, which CheckSize ensures for texture sides.
int Wrap(int v, int n, TextureWrapMode mode) {
  switch (mode) {
  case TextureWrapMode::Clamp:
    return std::clamp(v, 0, n - 1);
  case TextureWrapMode::Mirror: {
    int period = 2 * n;
    // The remainder of a negative number is negative in C++, hence the second step. With n = 4 the
    // period is 8: v = 5 gives 2, and v = -1 gives 7 and then 0.
    int m = ((v % period) + period) % period;
    return m < n ? m : period - 1 - m;
  }
  case TextureWrapMode::MirrorOnce: {
    // Mirrors once about the zero edge and then clamps: with n = 4, v = -2 gives 1 and v = -6
    // gives 3.
    int m = v < 0 ? -v - 1 : v;
    return std::min(m, n - 1);
  }
  case TextureWrapMode::Repeat:
  default:
    return ((v % n) + n) % n;
  }
}

Color ToColor(Color32 c) {
  // Division (not a multiply by 1/255) so that 255 reads back as exactly 1.
  return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

bool IsPng(std::span<const uint8_t> b) {
  static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return b.size() >= 8 && std::memcmp(b.data(), kPngSignature, 8) == 0;
}
bool IsJpeg(std::span<const uint8_t> b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

// Every chunk of a PNG must lie within the file. The decoder trusts the chunk lengths when it
// gathers the image data, so a forged length in a tiny file made it ask for gigabytes.
bool PngChunksFit(std::span<const uint8_t> b) {
  // Starts just past the 8-byte signature, which the caller has already matched. A chunk takes 12
  // bytes (length, type and checksum, 4 each) plus its data.
  size_t at = 8;
  while (at + 12 <= b.size()) {
    // PNG lengths are stored with the highest byte first.
    const uint32_t len = (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
    // The loop condition keeps this subtraction from wrapping below zero, and comparing this way
    // avoids adding an unchecked length to the position.
    if (len > b.size() - at - 12) return false;
    if (std::memcmp(&b[at + 4], "IEND", 4) == 0) return true;
    at += 12 + static_cast<size_t>(len);
  }
  // The data ended before an IEND chunk, so the file is cut short.
  return false;
}

} // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain) {
  CheckSize("", width, height);
  ResetPixels(width, height, format, mipChain);
}

Texture2D::~Texture2D() { DestroyGpu(); }

void Texture2D::OnObjectDestroy() { DestroyGpu(); }

// Runs from both OnObjectDestroy and the destructor; clearing the handle keeps the hook from being
// called twice.
void Texture2D::DestroyGpu() {
  if (gpuHandle && onDestroyGpu) onDestroyGpu(*this);
  gpuHandle = nullptr;
}

Ref<Texture2D> Texture2D::CreateSolid(int width, int height, Color32 color) {
  auto tex = std::make_unique<Texture2D>(width, height, TextureFormat::RGBA32, false);
  // Can skip Stored because RGBA32 keeps every channel as given.
  std::fill(tex->pixels_.begin(), tex->pixels_.end(), color);
  tex->Apply(false, false);
  return Assets::Adopt(std::move(tex));
}

// The format must be set before the fill, because Stored reads it: cleared pixels are transparent
// black in RGBA32 but opaque black in RGB24. A pending release is cancelled so that it cannot drop
// the new pixels.
void Texture2D::ResetPixels(int width, int height, TextureFormat format, bool mipChain) {
  width_ = width;
  height_ = height;
  format_ = format;
  mipChain_ = mipChain;
  readable_ = true;
  releasePending_ = false;
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Stored(Color32{0, 0, 0, 0}));
}

// Gives the colour that would read back from the format, so CPU reads show its losses. In R8, {10,
// 20, 30, 40} becomes {10, 0, 0, 255}.
Color32 Texture2D::Stored(Color32 c) const {
  switch (format_) {
  case TextureFormat::Alpha8:
    return {255, 255, 255, c.a};
  case TextureFormat::RGB24:
    return {c.r, c.g, c.b, 255};
  case TextureFormat::R8:
    return {c.r, 0, 0, 255};
  case TextureFormat::RGBA32:
  default:
    return c;
  }
}

void Texture2D::RequireReadable(const char* operation) const {
  if (!readable_)
    throw InvalidOperationError("Texture '" + name() + "' is not readable: " + operation +
                                " needs its pixels on the CPU (it was applied with makeNoLongerReadable)");
}

std::vector<Color32> Texture2D::GetPixels32() const {
  RequireReadable("GetPixels32");
  return pixels_;
}

// Points into pixels_ without copying, so the view must not be used after a reload, a Reinitialize
// or ReleaseGpuPixels.
std::span<const Color32> Texture2D::PixelView() const {
  RequireReadable("PixelView");
  return pixels_;
}

std::vector<Color> Texture2D::GetPixels() const {
  RequireReadable("GetPixels");
  std::vector<Color> out(pixels_.size());
  std::transform(pixels_.begin(), pixels_.end(), out.begin(), ToColor);
  return out;
}

void Texture2D::SetPixels32(const std::vector<Color32>& pixels) {
  RequireReadable("SetPixels32");
  // An exact match keeps pixels_ at width x height entries, which all the index arithmetic relies
  // on.
  if (pixels.size() != pixels_.size())
    throw ArgumentError("Texture '" + name() + "': SetPixels32 got " + std::to_string(pixels.size()) +
                        " pixels, the texture has " + std::to_string(pixels_.size()) + " (" +
                        SizeText(width_, height_) + ")");
  if (format_ == TextureFormat::RGBA32)
    pixels_ = pixels;
  else
    std::transform(pixels.begin(), pixels.end(), pixels_.begin(), [this](Color32 c) { return Stored(c); });
}

void Texture2D::SetPixels(const std::vector<Color>& pixels) {
  RequireReadable("SetPixels");
  if (pixels.size() != pixels_.size())
    throw ArgumentError("Texture '" + name() + "': SetPixels got " + std::to_string(pixels.size()) +
                        " pixels, the texture has " + std::to_string(pixels_.size()) + " (" +
                        SizeText(width_, height_) + ")");
  std::transform(pixels.begin(), pixels.end(), pixels_.begin(), [this](Color c) { return Stored(ToColor32(c)); });
}

Color32 Texture2D::GetPixel32(int x, int y) const {
  // Coordinates outside the texture are legal here and follow wrapMode, whereas SetPixel raises an
  // error for them.
  RequireReadable("GetPixel");
  const int wx = Wrap(x, width_, wrapMode), wy = Wrap(y, height_, wrapMode);
  return pixels_[static_cast<size_t>(wx) + static_cast<size_t>(wy) * static_cast<size_t>(width_)];
}

Color Texture2D::GetPixel(int x, int y) const { return ToColor(GetPixel32(x, y)); }

void Texture2D::SetPixel(int x, int y, Color color) {
  RequireReadable("SetPixel");
  if (x < 0 || y < 0 || x >= width_ || y >= height_)
    throw ArgumentOutOfRangeError("Texture '" + name() + "': SetPixel(" + std::to_string(x) + ", " + std::to_string(y) +
                                  ") is outside its " + SizeText(width_, height_) + " pixels");
  pixels_[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width_)] = Stored(ToColor32(color));
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable) {
  (void)updateMipmaps; // the GPU side builds mipmaps from mipChain()
  if (!readable_) throw InvalidOperationError("Texture '" + name() + "' is not readable: Apply has no pixels to send");
  // Counts up on every Apply, even if no pixel changed.
  ++gpuVersion_;
  if (makeNoLongerReadable) {
    readable_ = false;
    // Without a GPU side (headless runs) nobody takes the pixels: they stay for gpuPixels().
    releasePending_ = true;
  }
}

// Does nothing unless an Apply gave up readability, so a readable texture cannot lose its pixels
// here.
void Texture2D::ReleaseGpuPixels() {
  if (!releasePending_) return;
  releasePending_ = false;
  pixels_.clear();
  // clear() alone keeps the capacity; this asks for the memory to be given back.
  pixels_.shrink_to_fit();
}

bool Texture2D::Reinitialize(int width, int height) { return Reinitialize(width, height, format_, mipChain_); }

bool Texture2D::Reinitialize(int width, int height, TextureFormat format, bool mipChain) {
  // Checked first, so a refused size leaves the old contents in place. An accepted one discards
  // them, even if the size is the same.
  CheckSize(name(), width, height);
  ResetPixels(width, height, format, mipChain);
  ++gpuVersion_;
  return true;
}

// Every refusal comes before ResetPixels, so on false the texture keeps its old size, format and
// pixels.
bool Texture2D::LoadImage(std::span<const uint8_t> bytes, bool markNonReadable) {
  if (!IsPng(bytes) && !IsJpeg(bytes)) return false;
  if (IsPng(bytes) && !PngChunksFit(bytes)) return false;
  // The decoder takes its length as an int, so the cast below must not overflow.
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
  const int len = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  // Check the size before decoding so that a forged header cannot ask for gigabytes.
  if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &channels)) return false;
  if (w < 1 || h < 1 || w > kMaxSize || h > kMaxSize) return false;
  // The final 4 asks for RGBA output whatever the file holds, while channels still reports the
  // file's own count. The deleter frees the buffer on every way out.
  std::unique_ptr<stbi_uc, void (*)(void*)> data(stbi_load_from_memory(bytes.data(), len, &w, &h, &channels, 4),
                                                 stbi_image_free);
  if (!data) return false;

  // Two channels are grey with alpha and four are RGBA; one and three carry no alpha.
  const bool hasAlpha = channels == 2 || channels == 4;
  ResetPixels(w, h, hasAlpha ? TextureFormat::RGBA32 : TextureFormat::RGB24, mipChain_);
  // Files store the top row first; our rows go bottom-up.
  const size_t rowBytes = static_cast<size_t>(w) * 4;
  // With h = 3, file rows 0, 1, 2 go to rows 2, 1, 0. Copying past Stored is fine for RGB24, as
  // the decoder fills in alpha 255 when the file has none.
  for (int y = 0; y < h; ++y)
    std::memcpy(&pixels_[static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w)],
                data.get() + static_cast<size_t>(y) * rowBytes, rowBytes);
  Apply(true, markNonReadable);
  return true;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
  RequireReadable("EncodeToPNG");
  // RGB24 drops its constant alpha; the other formats are written as RGBA in their stored form, so
  // Alpha8 comes out white with alpha.
  const int comp = format_ == TextureFormat::RGB24 ? 3 : 4;
  std::vector<uint8_t> flat(static_cast<size_t>(width_) * static_cast<size_t>(height_) * static_cast<size_t>(comp));
  uint8_t* out = flat.data();
  // PNG wants the top row first, so the bottom-up rows are walked backwards.
  for (int y = height_ - 1; y >= 0; --y) {
    const Color32* row = &pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_)];
    for (int x = 0; x < width_; ++x) {
      *out++ = row[x].r;
      *out++ = row[x].g;
      *out++ = row[x].b;
      if (comp == 4) *out++ = row[x].a;
    }
  }
  std::vector<uint8_t> png;
  // Captures nothing, because the encoder takes a plain function pointer; the output vector
  // arrives through ctx. Appending keeps the result right even if the data comes in several
  // pieces.
  auto sink = [](void* ctx, void* data, int size) {
    auto* v = static_cast<std::vector<uint8_t>*>(ctx);
    const auto* p = static_cast<const uint8_t*>(data);
    v->insert(v->end(), p, p + size);
  };
  if (!stbi_write_png_to_func(sink, &png, width_, height_, comp, flat.data(), width_ * comp))
    throw InvalidOperationError("Texture '" + name() + "': PNG encoding failed");
  return png;
}

void RegisterTextureLoaders() {
  auto loader = [](const std::string& relative, const std::string& full) -> std::unique_ptr<Object> {
    std::ifstream in(full, std::ios::binary);
    if (!in) throw DataError(relative + ": cannot open the file '" + full + "'");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The 1 x 1 size is replaced by LoadImage, but the mipmap setting is carried over, so loaded
    // files get mipmaps.
    auto tex = std::make_unique<Texture2D>(1, 1, TextureFormat::RGBA32, true);
    // "textures/wall.png" is named "wall".
    tex->SetName(std::filesystem::path(relative).stem().string());
    if (!tex->LoadImage(bytes))
      throw DataError(relative + ": not a PNG or JPEG image that can be decoded" +
                      (bytes.empty() ? std::string(" (the file is empty)") : std::string()));
    return tex;
  };
  for (const char* ending : {".png", ".jpg", ".jpeg"}) Assets::RegisterLoader(ending, loader);
}

void RegisterRenderTypes() { RegisterTextureLoaders(); }

} // namespace eng
