/*
 * Checks textures from pixels to encoded bytes and back: round trips, refusal of damaged data,
 * access after the pixels are given up, bounds and wrap rules, mask helpers and loading through
 * the asset system. Gradient supplies the source texture for many of the tests, and its encoded
 * form is then loaded, cut short or altered. PeakRiseInChildKb measures a decode in a forked
 * process, while the TextureAssets fixture points the engine at a temporary folder into which the
 * test writes its files.
 */
#include "engine/render/Texture2D.hpp"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "engine/core/Assets.hpp"
#include "engine/core/Errors.hpp"
#include "engine/render/RenderTypes.hpp"
#include "tests/common/EngineFixture.hpp"
#include "toolkit/image/ColorUtil.hpp"
#include "toolkit/image/Texture2DExtension.hpp"

using eng::Color32;
using eng::Texture2D;
using eng::TextureFormat;

namespace {

// Red and green carry the position, so a swapped or flipped pixel shows up, and column 0 is fully
// transparent. The steps of 40 fit a byte up to coordinate 6 (240); 7 would wrap to 24.
std::unique_ptr<Texture2D> Gradient(int w, int h) {
  auto t = std::make_unique<Texture2D>(w, h, TextureFormat::RGBA32, false);
  std::vector<Color32> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px.push_back(
          {static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 40), 7, static_cast<uint8_t>(x == 0 ? 0 : 255)});
  t->SetPixels32(px);
  return t;
}

TEST(Texture2D, PngRoundTripKeepsPixelsAndBottomUpRows) {
  auto owned = Gradient(5, 3);
  Texture2D& src = *owned;
  src.SetName("gradient");
  std::vector<uint8_t> png = src.EncodeToPNG();
  ASSERT_GT(png.size(), 8u);

  Texture2D back(1, 1);
  // Taken before the load, because a successful load has to move the version on.
  const uint32_t before = back.gpuVersion();
  ASSERT_TRUE(back.LoadImage(png));
  EXPECT_EQ(back.width(), 5);
  EXPECT_EQ(back.height(), 3);
  EXPECT_EQ(back.format(), TextureFormat::RGBA32);
  EXPECT_EQ(back.GetPixels32(), src.GetPixels32());
  EXPECT_EQ(back.GetPixel32(4, 2), (Color32{160, 80, 7, 255})); // top right
  EXPECT_GT(back.gpuVersion(), before);

  // stb writes the top row first; decoding its bytes directly shows the flip.
  int w = 0, h = 0, c = 0;
  // The last argument forces four channels, which makes raw[1] the green of the first pixel.
  unsigned char* raw = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &c, 4);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw[1], 80); // first pixel of the file: (0, 2), green 2 * 40
  stbi_image_free(raw);
}

TEST(Texture2D, JpegWithoutAlphaBecomesRgb24) {
  std::vector<uint8_t> rgb(8 * 8 * 3, 200), jpg;
  stbi_write_jpg_to_func(
      [](void* ctx, void* d, int n) {
        // stb hands over the output in pieces, so the callback appends to the vector instead of
        // assigning it.
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        v->insert(v->end(), static_cast<uint8_t*>(d), static_cast<uint8_t*>(d) + n);
      },
      &jpg, 8, 8, 3, rgb.data(), 90);
  Texture2D t(2, 2);
  ASSERT_TRUE(t.LoadImage(jpg));
  EXPECT_EQ(t.format(), TextureFormat::RGB24);
  EXPECT_EQ(t.GetPixel32(3, 3).a, 255);
  // JPEG is lossy, so the red value may differ a little from the 200 written.
  EXPECT_NEAR(t.GetPixel32(3, 3).r, 200, 3);
}

TEST(Texture2D, BadBytesLeaveTheTextureAsItWas) {
  auto owned = Gradient(4, 2);
  Texture2D& t = *owned;
  const auto pixels = t.GetPixels32();
  const uint32_t version = t.gpuVersion();
  std::vector<uint8_t> png = t.EncodeToPNG();
  // Twenty bytes end inside the IHDR chunk: 8 of signature, 4 of length, 4 of type and the 4 of
  // the width.
  std::vector<uint8_t> truncated(png.begin(), png.begin() + 20);
  std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
  for (const auto& bytes : {std::vector<uint8_t>{}, truncated, gif, std::vector<uint8_t>(64, 0xFF)}) {
    EXPECT_FALSE(t.LoadImage(bytes));
    EXPECT_EQ(t.width(), 4);
    EXPECT_EQ(t.GetPixels32(), pixels);
    // A refused load must not count as a change of the pixels.
    EXPECT_EQ(t.gpuVersion(), version);
  }
}

// How far the peak of mapped memory (VmPeak, kB) rises while `fn` runs, measured in a child
// process so that each call starts below its own peak.
long PeakRiseInChildKb(const std::function<void()>& fn) {
  auto peak = [] {
    std::ifstream in("/proc/self/status");
    // The text after the 7 characters of the label is padding, the number and a unit; stol skips
    // the first and stops at the last.
    for (std::string line; std::getline(in, line);)
      if (line.rfind("VmPeak:", 0) == 0) return std::stol(line.substr(7));
    return -1L;
  };
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  // What fn changes stays in the child's copy of memory, so the parent's objects are as before.
  // The child leaves through _exit, which runs no exit handlers and does not return into the test
  // runner.
  if (pid == 0) {
    const long before = peak();
    fn();
    const long rise = peak() - before;
    (void)!::write(fds[1], &rise, sizeof rise);
    ::_exit(0);
  }
  ::close(fds[1]);
  long rise = -1;
  // If the child dies before writing, read returns 0, because the parent has closed its own write
  // end and the pipe is then at its end; the result is -1.
  if (pid < 0 || ::read(fds[0], &rise, sizeof rise) != sizeof rise) rise = -1;
  ::close(fds[0]);
  if (pid > 0) ::waitpid(pid, nullptr, 0);
  return rise;
}

// Found by fuzzing: a PNG whose chunk length runs past the end of the file. The decoder trusted
// the length and asked for gigabytes before finding the data missing. Refused before decoding:
// the texture stays as it was, and no such amount of memory is ever asked for.
TEST(Texture2D, APngWhoseChunkLengthRunsPastTheFileIsRefusedBeforeDecoding) {
  // The corpus file: a second IDAT chunk claims 0x6C009600 bytes of a 104-byte file.
  const std::vector<uint8_t> fromFuzzing = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
      0x00, 0x04, 0x00, 0x00, 0x00, 0x03, 0x08, 0x06, 0x00, 0x00, 0x00, 0xb4, 0xf4, 0xae, 0xc6, 0x00, 0x00, 0x00,
      0x12, 0x49, 0x44, 0x41, 0x54, 0x7a, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x19, 0x33, 0x10, 0x14, 0x00,
      0x00, 0x61, 0xed, 0x17, 0xe9, 0x91, 0x04, 0x13, 0x00, 0x6c, 0x00, 0x96, 0x00, 0x49, 0x44, 0x41, 0x54, 0x78,
      0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x19, 0x33, 0x10, 0x14, 0x00, 0x00, 0x61, 0xed, 0x17, 0xe9, 0x91,
      0x04, 0xff, 0xd8, 0xff, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  auto owned = Gradient(4, 2);
  Texture2D& t = *owned;
  // A good PNG whose image data chunk (the first after IHDR, at byte 33) claims 2 GB.
  std::vector<uint8_t> forged = t.EncodeToPNG();
  // The signature takes 8 bytes and the IHDR chunk 25 (4 length, 4 type, 13 data, 4 checksum), so
  // the next length sits at 33 to 36 and its type at 37 to 40.
  ASSERT_EQ(std::string(forged.begin() + 37, forged.begin() + 41), "IDAT");
  forged[33] = 0x7f;
  forged[34] = forged[35] = forged[36] = 0xff;
  const auto pixels = t.GetPixels32();
  const std::pair<const char*, const std::vector<uint8_t>*> cases[] = {{"the fuzzing input", &fromFuzzing},
                                                                       {"a forged image data length", &forged}};
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    // (an init-capture: clang 14 cannot capture a structured binding by name)
    const long rise = PeakRiseInChildKb([&t, bytes = bytes] { (void)t.LoadImage(*bytes); });
    // A failed measurement gives -1, which would slip under the upper bound below.
    EXPECT_GE(rise, 0);
    EXPECT_LT(rise, 256 * 1024) << "kB more mapped at the peak";
    // Loaded again in the parent, since the call in the child could not show its effect here.
    EXPECT_FALSE(t.LoadImage(*bytes));
    EXPECT_EQ(t.width(), 4);
    EXPECT_EQ(t.GetPixels32(), pixels);
  }
}

TEST(Texture2D, UnreadableTextureNamesItselfOnPixelAccess) {
  auto owned = Gradient(3, 3);
  Texture2D& t = *owned;
  t.SetName("Logo");
  // The second argument gives up the readable pixels; the checks below then expect an error from
  // reads, writes, encoding and the mask helpers alike.
  t.Apply(false, true);
  EXPECT_FALSE(t.isReadable());
  EXPECT_EQ(t.gpuPixels().size(), 9u) << "pixels stay until the GPU side has taken them";
  for (auto access : std::initializer_list<std::function<void()>>{
           [&] { (void)t.GetPixels32(); }, [&] { (void)t.GetPixel(0, 0); }, [&] { t.SetPixel(0, 0, {}); },
           [&] { (void)t.EncodeToPNG(); }, [&] { (void)Quorvel::Texture2DExtension::GetOutLine(t); },
           [&] { (void)Quorvel::Texture2DExtension::GetAlphaBinary(t); }}) {
    try {
      access();
      ADD_FAILURE() << "no error";
    } catch (const eng::InvalidOperationError& e) {
      EXPECT_NE(std::string(e.what()).find("Texture 'Logo' is not readable"), std::string::npos) << e.what();
    }
  }
  t.ReleaseGpuPixels();
  EXPECT_TRUE(t.gpuPixels().empty());
  // Reinitialising brings fresh readable storage, here 2 * 2 = 4 pixels.
  EXPECT_TRUE(t.Reinitialize(2, 2));
  EXPECT_TRUE(t.isReadable());
  EXPECT_EQ(t.GetPixels32().size(), 4u);
}

TEST(Texture2D, SizesAndPixelCountsAreChecked) {
  EXPECT_THROW(Texture2D(0, 4), eng::ArgumentError);
  EXPECT_THROW(Texture2D(4, Texture2D::kMaxSize + 1), eng::ArgumentError);
  Texture2D t(2, 2);
  EXPECT_THROW(t.SetPixels32(std::vector<Color32>(3)), eng::ArgumentError);
  EXPECT_THROW(t.SetPixel(2, 0, {}), eng::ArgumentOutOfRangeError);
  // Alpha 0.5 is 127.5 of 255 and is stored as 128, so reading it back gives 128 / 255 and not
  // 0.5.
  t.SetPixel(1, 0, {1, 0, 0, 0.5f});
  t.wrapMode = eng::TextureWrapMode::Repeat;
  // Reads outside the texture wrap where SetPixel throws: 3 becomes 1 and -2 becomes 0. Clamping
  // takes (9, -9) to the same pixel.
  EXPECT_EQ(t.GetPixel32(3, -2), (Color32{255, 0, 0, 128}));
  t.wrapMode = eng::TextureWrapMode::Clamp;
  EXPECT_EQ(t.GetPixel32(9, -9), (Color32{255, 0, 0, 128}));
  EXPECT_EQ(t.GetPixels()[1].a, 128 / 255.0f);
  Texture2D rgb(1, 1, TextureFormat::RGB24);
  rgb.SetPixel(0, 0, {0, 1, 0, 0});
  EXPECT_EQ(rgb.GetPixel(0, 0), (eng::Color{0, 1, 0, 1})) << "RGB24 keeps no alpha";
}

TEST(Texture2DExtensionTest, MasksAndOutlineReadTheTexturePixels) {
  Texture2D t(3, 3);
  std::vector<Color32> px(9, Color32{0, 0, 0, 0});
  for (int i : {0, 1, 3, 4}) px[static_cast<size_t>(i)] = {9, 9, 9, 255};
  // An alpha of 100 counts as true in both masks below, so the inverse mask is not the plain
  // negation of the first.
  px[0].a = 100;
  t.SetPixels32(px);
  auto alpha = Quorvel::Texture2DExtension::GetAlphaBinary(t);
  EXPECT_EQ(alpha, (Quorvel::BoolArray{true, true, false, true, true, false, false, false, false}));
  EXPECT_EQ(Quorvel::Texture2DExtension::GetInverseAlphasBinary(t),
            (Quorvel::BoolArray{true, false, true, false, false, true, true, true, true}));
  EXPECT_EQ(Quorvel::ColorUtil::GetAlphaBinary(t.GetPixels()), alpha) << "byte tests equal the float rule";
  // The outline runs clockwise from the cell after the start, so (0, 0) comes last.
  EXPECT_EQ(Quorvel::Texture2DExtension::GetOutLine(t), (std::vector<eng::Vector2Int>{{0, 1}, {1, 1}, {1, 0}, {0, 0}}));
}

class TextureAssets : public testing_support::EngineFixture {
protected:
  // Replaces the base SetUp, since the engine has to start with this test's own folder as its
  // assets directory.
  void SetUp() override {
    std::filesystem::create_directories(dir.path() / "textures");
    StartEngine({.assetsDir = dir.path().string()});
    eng::RegisterRenderTypes();
  }
  testing_support::TempDir dir;
};

TEST_F(TextureAssets, LoadersDecodeFilesAndNameBrokenOnes) {
  const auto png = Gradient(4, 4)->EncodeToPNG();
  // The unnamed stream is destroyed at the end of the statement, which closes the file before it
  // is loaded.
  std::ofstream(dir.path() / "textures/wall.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  std::ofstream(dir.path() / "textures/broken.jpg", std::ios::binary) << "not a jpeg";
  auto tex = eng::Assets::Load<Texture2D>("textures/wall.png");
  ASSERT_TRUE(tex.isAlive());
  EXPECT_EQ(tex->name(), "wall");
  EXPECT_EQ(tex->width(), 4);
  try {
    eng::Assets::Load<Texture2D>("textures/broken.jpg");
    FAIL() << "a broken file loaded";
  } catch (const eng::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("textures/broken.jpg: not a PNG or JPEG"), std::string::npos) << e.what();
  }
  // The file loader itself (fuzzing feeds the decoder only): an empty file and a missing one.
  std::ofstream(dir.path() / "textures/empty.png", std::ios::binary).flush();
  for (const auto& [path, message] : {std::pair<std::string, std::string>{"textures/empty.png", "(the file is empty)"},
                                      {"textures/none.png", "textures/none.png: cannot open the file"}}) {
    try {
      eng::Assets::Load<Texture2D>(path);
      ADD_FAILURE() << path << " loaded";
    } catch (const eng::DataError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

} // namespace
