#include "app/Gallery.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/Autoplay.hpp"
#include "app/Runner.hpp"
#include "app/StageBoot.hpp"
#include "app/WindowRun.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/render/Screenshot.hpp"

using namespace eng;

namespace app {
namespace {

struct Picture {
  int stage = 0, w = 0, h = 0;
  std::vector<Color32> px; // rows bottom-up, as read back
};

// Digits 3 wide and 5 high, a row per entry from the top, bit 2 = left column.
constexpr uint8_t kDigits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
                                    {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1},
                                    {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};

// The stage number in the top-left corner of a tile: white digits on a dark box.
void Label(std::vector<Color32>& sheet, int sheetW, int sheetH, int x0, int yTop, int number) {
  const std::string digits = std::to_string(number);
  const int s = 4, pad = 4, w = static_cast<int>(digits.size()) * 4 * s - s + 2 * pad, h = 5 * s + 2 * pad;
  auto put = [&](int x, int yFromTop, Color32 c) {
    const int y = sheetH - 1 - yFromTop;
    if (x >= 0 && x < sheetW && y >= 0 && y < sheetH) sheet[static_cast<size_t>(y) * sheetW + x] = c;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) put(x0 + x, yTop + y, Color32{20, 20, 28, 255});
  for (size_t d = 0; d < digits.size(); ++d)
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col)
        if (kDigits[digits[d] - '0'][row] & (4 >> col))
          for (int dy = 0; dy < s; ++dy)
            for (int dx = 0; dx < s; ++dx)
              put(x0 + pad + static_cast<int>(d) * 4 * s + col * s + dx, yTop + pad + row * s + dy,
                  Color32{255, 255, 255, 255});
}

// The pictures shrunk by `scale` (the mean of each scale x scale block) in a grid, row by row
// from the top left, with a gap between tiles.
std::vector<Color32> ContactSheet(const std::vector<Picture>& pics, int columns, int scale, int& w, int& h) {
  const int tw = pics.front().w / scale, th = pics.front().h / scale, gap = 6;
  const int cols = std::min<int>(columns, static_cast<int>(pics.size()));
  const int rows = (static_cast<int>(pics.size()) + cols - 1) / cols;
  w = cols * tw + (cols + 1) * gap;
  h = rows * th + (rows + 1) * gap;
  std::vector<Color32> sheet(static_cast<size_t>(w) * h, Color32{236, 236, 230, 255});
  for (size_t i = 0; i < pics.size(); ++i) {
    const Picture& p = pics[i];
    const int x0 = gap + static_cast<int>(i % cols) * (tw + gap);
    const int top = gap + static_cast<int>(i / cols) * (th + gap);
    for (int ty = 0; ty < th; ++ty) // from the tile's top
      for (int tx = 0; tx < tw && tx * scale < p.w; ++tx) {
        int sum[4] = {0, 0, 0, 0}, n = 0;
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx) {
            const int sx = tx * scale + dx, sy = p.h - 1 - (ty * scale + dy); // source rows are bottom-up
            if (sx >= p.w || sy < 0) continue;
            const Color32& c = p.px[static_cast<size_t>(sy) * p.w + sx];
            sum[0] += c.r, sum[1] += c.g, sum[2] += c.b, sum[3] += c.a, ++n;
          }
        if (!n) continue;
        const int y = h - 1 - (top + ty);
        sheet[static_cast<size_t>(y) * w + x0 + tx] = Color32{
            static_cast<uint8_t>(sum[0] / n), static_cast<uint8_t>(sum[1] / n), static_cast<uint8_t>(sum[2] / n), 255};
      }
    Label(sheet, w, h, x0, top, p.stage);
  }
  return sheet;
}

} // namespace

GalleryReport RunGallery(const GalleryOptions& o) {
  GalleryReport report;
  // The build list as the project file gives it (no engine is running yet).
  const std::vector<int> stages = o.onlyStage ? std::vector<int>{o.onlyStage} : StagesInBuild();
  std::error_code ec;
  std::filesystem::create_directories(o.dir, ec);
  std::vector<Picture> pics;
  for (int stage : stages) {
    const std::string name = "stage" + std::to_string(stage);
    std::string drawError;
    bool drawing = false;
    StageBoot boot(stage, o.seed, [&] { drawing = OpenHeadlessDrawing(o.width, o.height, &drawError); });
    if (!drawing) {
      report.errors.push_back(name + ": no offscreen drawing: " + drawError);
      continue;
    }
    if (!boot.ready()) {
      report.errors.push_back(name + " did not load" + (boot.firstError().empty() ? "" : ": " + boot.firstError()));
      continue;
    }
    std::vector<Vector3> stroke;
    try {
      for (auto& p : LoadSolution(stage)) stroke.emplace_back(p[0], p[1], p[2]);
    } catch (const std::exception& e) {
      report.errors.push_back(name + ": " + e.what());
    }
    if (!stroke.empty()) {
      // The stroke one sample a frame; the lift comes a frame after the last sample, and the
      // picture is taken before it, with the whole wall drawn and the walkers at their start.
      ScriptedPointerInput::Get().StrokeWorld(0, stroke, 0, 1);
      boot.engine().RunFrames(static_cast<int>(stroke.size()));
    } else {
      boot.engine().RunFrames(1);
    }
    Picture p;
    p.stage = stage;
    p.px = Screenshot::CapturePixels(p.w, p.h);
    if (p.px.empty()) {
      report.errors.push_back(name + ": nothing was drawn");
      continue;
    }
    const std::string file = o.dir + "/" + name + ".png";
    std::string error;
    if (!Screenshot::WritePixelsPng(file, p.w, p.h, p.px, &error)) {
      report.errors.push_back(file + ": " + error);
      continue;
    }
    report.written.push_back(file);
    if (boot.errorLines()) report.errors.push_back(name + ": " + boot.firstError());
    pics.push_back(std::move(p));
  }
  if (!pics.empty()) {
    int w = 0, h = 0;
    std::vector<Color32> sheet = ContactSheet(pics, std::max(1, o.columns), std::max(1, o.tileScale), w, h);
    const std::string file = o.dir + "/stages.png";
    std::string error;
    if (Screenshot::WritePixelsPng(file, w, h, sheet, &error))
      report.written.push_back(file);
    else
      report.errors.push_back(file + ": " + error);
  }
  return report;
}

int RunGalleryCommand(const GalleryOptions& o) {
  RegisterAllTypes();
  GalleryReport r = RunGallery(o);
  for (auto& f : r.written) std::printf("gallery: wrote %s\n", f.c_str());
  for (auto& e : r.errors) std::fprintf(stderr, "gallery: %s\n", e.c_str());
  return r.errors.empty() && !r.written.empty() ? 0 : 1;
}

} // namespace app
