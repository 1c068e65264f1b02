/*
 * Writes the screen to a PNG file, works out the button's rectangle in viewport units and passes
 * both to SocialShare with a fixed text and link. The picture goes through a temporary texture
 * that exists only inside SaveScreenPicture. The share's result and completion callbacks do
 * nothing here.
 */
#include "services/SampleButtonShare.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/Assets.hpp"
#include "engine/core/Screen.hpp"
#include "engine/platform/Application.hpp"
#include "engine/render/Screenshot.hpp"
#include "engine/render/Texture2D.hpp"
#include "services/SocialShare.hpp"
#include "toolkit/ComponentExtension.hpp"
#include "toolkit/RectTransformExtension.hpp"

namespace Quorvel {

eng::Ref<eng::RectTransform> SampleButtonShare::RectTransform() {
  return ComponentExtension::GetComponentInstance<eng::RectTransform>(eng::Ref<eng::Component>(this), _RectTransform);
}

eng::Ref<eng::Canvas> SampleButtonShare::Canvas() {
  return RectTransformExtension::GetRootCanvas(*RectTransform(), _Canvas);
}

namespace {
// The screen as drawn so far, copied into `texture` from (0, 0); without a GPU frame the texture
// keeps its black pixels.
void ReadScreen(eng::Texture2D& texture) {
  int w = 0, h = 0;
  std::vector<eng::Color32> screen = eng::Screenshot::CapturePixels(w, h);
  if (screen.empty()) return;
  std::vector<eng::Color32> pixels = texture.GetPixels32();
  // Copies only the overlap, as the two sizes may differ: a 1920 x 1080 capture and a 1280 x 720
  // texture give 1280 x 720 pixels. Each side indexes its rows by its own width.
  int cw = std::min(w, texture.width()), ch = std::min(h, texture.height());
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x)
      pixels[static_cast<size_t>(y) * texture.width() + x] = screen[static_cast<size_t>(y) * w + x];
  texture.SetPixels32(pixels);
}
} // namespace

std::string SampleButtonShare::SaveScreenPicture() {
  auto texture = eng::Assets::Create<eng::Texture2D>(eng::Screen::width(), eng::Screen::height(),
                                                     eng::TextureFormat::RGB24, false);
  ReadScreen(*texture);
  texture->Apply();
  std::vector<uint8_t> png = texture->EncodeToPNG();
  // The texture goes before the file work, so the IOError below cannot leave it behind.
  eng::Object::DestroyImmediate(texture);

  // The name is fixed, so each picture overwrites the one before.
  std::string path = (std::filesystem::path(eng::Application::temporaryCachePath()) / "test.png").string();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (!out) throw eng::IOError(path + ": the screenshot cannot be written");
  return path;
}

// The size is the difference of the two converted corners: (0.25, 0.5) and (0.75, 0.625) give a
// rectangle at (0.25, 0.5), 0.5 wide and 0.125 high.
eng::Rect SampleButtonShare::ShareRect(eng::RectTransform& rt, const eng::Canvas& canvas) {
  eng::Rect local = rt.rect();
  eng::Vector2 min = RectTransformExtension::GetViewPortPosition(rt, canvas, {local.xMin(), local.yMin()});
  eng::Vector2 max = RectTransformExtension::GetViewPortPosition(rt, canvas, {local.xMax(), local.yMax()});
  return {min.x, min.y, max.x - min.x, max.y - min.y};
}

void SampleButtonShare::Share() {
  // Comes first, so a failed write ends the call before any share starts.
  const std::string path = SaveScreenPicture();
  const eng::Rect shareRect = ShareRect(*RectTransform(), *Canvas());
  SocialShare::Share([](SocialShare::SocialResult) {}, [] {}, shareRect, "Text", kLink, path);
}

} // namespace Quorvel
