// Drawing with a real GL context (SDL's offscreen driver through EGL): render targets, read-back,
// the scene drawn by the camera, particles, the user interface and screenshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/EngineTypes.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/anim/ParticleSystem.hpp"
#include "engine/core/CoreTypes.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/input/Camera.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/mesh/MeshComponents.hpp"
#include "engine/render/DrawTypes.hpp"
#include "engine/render/GlDevice.hpp"
#include "engine/render/ProceduralTextures.hpp"
#include "engine/render/RenderTexture.hpp"
#include "engine/render/RenderTypes.hpp"
#include "engine/render/Screenshot.hpp"
#include "engine/render/Texture2D.hpp"
#include "engine/ui/UiTypes.hpp"
#include "engine/window/Animation.hpp"
#include "engine/window/SceneRenderer.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

class DrawTest : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    RegisterEngineTypes();
    Screen::SetSize(kW, kH);
    SceneRenderer::Get(); // the draw phase of this engine
  }
  void TearDown() override {
    engine.reset(); // GPU objects go while the context still exists
    device.reset();
    EngineFixture::TearDown();
  }
  // A hidden window with a real context; skips the test when none can be made at all.
  bool OpenDevice() {
    GlDeviceOptions o;
    o.offscreen = true;
    o.width = kW;
    o.height = kH;
    std::string error;
    device = GlDevice::Create(o, &error);
    if (!device) return false;
    Screen::SetSize(device->drawableWidth(), device->drawableHeight());
    return true;
  }
  Color32 Pixel(int x, int y) {
    int w = 0, h = 0;
    auto px = Screenshot::CapturePixels(w, h);
    return px.at(static_cast<size_t>(x + y * w));
  }
  static constexpr int kW = 90, kH = 160;
  std::unique_ptr<GlDevice> device;

  // Camera at (0, 0, -10) looking along +z at a lit cube at the origin.
  static constexpr const char* kCubeScene = R"({"objects": [
    {"name": "Camera", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"type": "Camera", "FieldOfView": 40, "ClearFlags": 2, "BackgroundColor": [0, 0, 0, 1]}]},
    {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light"}]},
    {"name": "Cube", "scale": [3, 3, 3], "components": [
      {"type": "MeshFilter", "Mesh": {"asset": "builtin:cube"}},
      {"type": "MeshRenderer", "Material": {"asset": "materials/wall.mat.json"}}]}]})";
};

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave the helper and the test would carry on without a device.
#define REQUIRE_GL()                                                                                                   \
  if (!OpenDevice()) GTEST_SKIP() << "no GL context can be made here (offscreen driver)"

TEST_F(DrawTest, RenderTargetSwitchAndReadBackIntoTexture) {
  REQUIRE_GL();
  auto rt = Assets::Create<RenderTexture>(8, 4, 0);
  RenderTexture::SetActive(rt);
  RenderTarget::Clear(true, true, Color(0, 1, 0, 1));
  EXPECT_EQ(RenderTarget::Size(), Vector2Int(8, 4));
  Texture2D tex(4, 4, TextureFormat::RGBA32, false);
  // Only the overlap of source and texture is written; the rest stays transparent black.
  RenderTarget::ReadPixels(tex, Rect(6, 0, 4, 4), 1, 0);
  EXPECT_EQ(tex.GetPixel32(1, 0), (Color32{0, 255, 0, 255}));
  EXPECT_EQ(tex.GetPixel32(2, 3), (Color32{0, 255, 0, 255}));
  EXPECT_EQ(tex.GetPixel32(3, 0), (Color32{0, 0, 0, 0}));
  EXPECT_EQ(tex.GetPixel32(0, 0), (Color32{0, 0, 0, 0}));
  RenderTexture::SetActive({});
  EXPECT_EQ(RenderTarget::Size(), Vector2Int(device->drawableWidth(), device->drawableHeight()));
  // A destroyed target stops being active.
  RenderTexture::SetActive(rt);
  Object::DestroyImmediate(rt);
  EXPECT_TRUE(RenderTexture::active().isNull());
}

// REQUIRE_GL is left out on purpose, so device stays null. Frames still run with a camera and a
// cube in the scene, yet the renderer counts none as drawn, the capture comes back empty and the
// PNG writer reports failure through its return value and message.
TEST_F(DrawTest, NullPathWithoutDeviceDrawsNothing) {
  LoadScene("s", kCubeScene);
  SceneRenderer& r = SceneRenderer::Get();
  Step(3);
  EXPECT_EQ(r.framesDrawn(), 0);
  int w = -1, h = -1;
  EXPECT_TRUE(Screenshot::CapturePixels(w, h).empty());
  std::string error;
  EXPECT_FALSE(Screenshot::WritePng((dataDir / "x.png").string(), &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(DrawTest, CameraDrawsLitTexturedCubeOverBackground) {
  REQUIRE_GL();
  LoadScene("s", kCubeScene);
  SceneRenderer& r = SceneRenderer::Get();
  Step(1);
  ASSERT_EQ(r.framesDrawn(), 1);
  EXPECT_GE(r.lastFrame().drawCalls, 1);
  const Color32 corner = Pixel(1, 1), centre = Pixel(kW / 2, kH / 2);
  EXPECT_EQ(corner, (Color32{0, 0, 0, 255})) << "background is the camera's clear colour";
  EXPECT_GT(centre.r + centre.g + centre.b, 60) << "the cube's front face is drawn (not culled) and lit";
  // Brick texture: the face is not one flat colour.
  int w = 0, h = 0;
  auto px = Screenshot::CapturePixels(w, h);
  int distinct = 0;
  for (int x = kW / 2 - 10; x < kW / 2 + 10; ++x)
    if (!(px[static_cast<size_t>(x + (kH / 2) * w)] == centre)) ++distinct;
  EXPECT_GT(distinct, 0);
  // Moving the cube away leaves the background.
  FindGameObject("Cube")->transform().SetPosition({100, 0, 0});
  Step(1);
  EXPECT_EQ(Pixel(kW / 2, kH / 2), (Color32{0, 0, 0, 255}));
}

TEST_F(DrawTest, BackFacesAreCulledFrontFacesDrawn) {
  REQUIRE_GL();
  // The built-in quad faces -z: towards a camera behind it on -z.
  LoadScene("s", R"({"objects": [
    {"name": "Camera", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"type": "Camera", "ClearFlags": 2, "BackgroundColor": [0, 0, 0, 1]}]},
    {"name": "Quad", "scale": [4, 4, 1], "components": [
      {"type": "MeshFilter", "Mesh": {"asset": "builtin:quad"}}, {"type": "MeshRenderer"}]}]})");
  auto mat = Assets::Create<Material>("white");
  mat->SetShader("Unlit");
  FindGameObject("Quad")->GetComponent<MeshRenderer>()->SetSharedMaterial(mat);
  Step(1);
  EXPECT_EQ(Pixel(kW / 2, kH / 2), (Color32{255, 255, 255, 255})) << "front face drawn";
  FindGameObject("Quad")->transform().SetRotation(math::Euler(0, 180, 0));
  Step(1);
  EXPECT_EQ(Pixel(kW / 2, kH / 2), (Color32{0, 0, 0, 255})) << "back face culled";
  // A mirrored object keeps its front face towards the camera.
  FindGameObject("Quad")->transform().SetRotation(math::Euler(0, 0, 0));
  FindGameObject("Quad")->transform().SetLocalScale({-4, 4, 1});
  Step(1);
  EXPECT_EQ(Pixel(kW / 2, kH / 2), (Color32{255, 255, 255, 255}));
}

TEST_F(DrawTest, ParticlesAndOverlayCanvasDrawOverTheScene) {
  REQUIRE_GL();
  // One burst of a single particle with no speed and no further emission keeps the puff at the
  // origin, and its lifetime of 5 outlasts the two frames run below. The bar is anchored to the
  // full width of the bottom edge with its pivot at the bottom, so it fills rows 0 to 19.
  LoadScene("s", R"({"objects": [
    {"name": "Camera", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"type": "Camera", "ClearFlags": 2, "BackgroundColor": [0, 0, 0, 1]}]},
    {"name": "Smoke", "components": [{"type": "ParticleSystem", "looping": false, "startSpeed": 0,
       "startLifetime": 5, "startSize": 4, "rateOverTime": 0, "bursts": [{"time": 0, "count": 1}]}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Bar", "components": [
        {"type": "RectTransform", "AnchorMin": [0, 0], "AnchorMax": [1, 0], "Pivot": [0.5, 0], "SizeDelta": [0, 20]},
        {"type": "Image", "Color": [1, 0, 0, 1]}]}]}]})");
  Step(2);
  const Color32 smoke = Pixel(kW / 2, kH / 2);
  // The smoke needs to pass a lower bound, while the opaque bar below must match its colour
  // exactly.
  EXPECT_GT(smoke.r, 40) << "a white puff faces the camera at the centre";
  EXPECT_EQ(Pixel(kW / 2, 5), (Color32{255, 0, 0, 255})) << "the overlay bar covers the bottom";
  // The point (2, 157), near the top-left corner, lies outside both the puff and the bar, which
  // shows that neither spills over the whole frame.
  EXPECT_EQ(Pixel(2, kH - 3), (Color32{0, 0, 0, 255}));
}

TEST_F(DrawTest, RectMaskClipsTheGraphicsBelowIt) {
  REQUIRE_GL();
  // A 40 x 40 mask at the bottom-left corner over a full-screen green image.
  LoadScene("s", R"({"objects": [
    {"name": "Camera", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"type": "Camera", "ClearFlags": 2, "BackgroundColor": [0, 0, 0, 1]}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Mask", "components": [
        {"type": "RectTransform", "AnchorMin": [0, 0], "AnchorMax": [0, 0], "Pivot": [0, 0], "SizeDelta": [40, 40]},
        {"type": "RectMask"}],
       "children": [{"name": "Big", "components": [
        {"type": "RectTransform", "AnchorMin": [0, 0], "AnchorMax": [0, 0], "Pivot": [0, 0], "SizeDelta": [400, 400]},
        {"type": "Image", "Color": [0, 1, 0, 1]}]}]}]}]})");
  Step(2);
  // The image is 400 x 400 from the corner and so covers the whole 90 x 160 window. The two black
  // points below are therefore inside the image, and just the mask can have kept them empty.
  EXPECT_EQ(Pixel(20, 20), (Color32{0, 255, 0, 255})) << "inside the mask";
  EXPECT_EQ(Pixel(60, 20), (Color32{0, 0, 0, 255})) << "clipped right of the mask";
  EXPECT_EQ(Pixel(20, 60), (Color32{0, 0, 0, 255})) << "clipped above the mask";
}

TEST_F(DrawTest, ScreenshotPngHasTheWindowSize) {
  REQUIRE_GL();
  LoadScene("s", kCubeScene);
  Step(1);
  const std::string path = (dataDir / "shot.png").string();
  std::string error;
  ASSERT_TRUE(Screenshot::WritePng(path, &error)) << error;
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The 1 x 1 size is a placeholder; LoadImage replaces it with the size of the decoded picture,
  // which is checked next.
  Texture2D decoded(1, 1);
  ASSERT_TRUE(decoded.LoadImage(bytes));
  EXPECT_EQ(decoded.width(), device->drawableWidth());
  EXPECT_EQ(decoded.height(), device->drawableHeight());
  // Rows come out the right way up: the PNG's bottom row is the frame's bottom row.
  EXPECT_EQ(decoded.GetPixel32(kW / 2, kH / 2), Pixel(kW / 2, kH / 2));
  // A directory that does not exist gives a false return rather than an exception, and it is not
  // created on the way.
  EXPECT_FALSE(Screenshot::WritePng((dataDir / "no/such/dir/x.png").string(), &error));
}

TEST_F(DrawTest, WalkParameterGivesWalkersAVisibleWalk) {
  LoadScene("s", R"({"objects": [{"name": "W", "components": [{"type": "Animator"}],
    "children": [{"name": "Look"}]}]})");
  GameObject* w = FindGameObject("W");
  GameObject* look = FindGameObject("Look");
  EXPECT_EQ(WalkPose(*look), Matrix4x4(1));
  w->GetComponent<Animator>()->SetBool("Walk", true);
  Step(10);
  EXPECT_NE(WalkPose(*look), Matrix4x4(1));
  w->GetComponent<Animator>()->SetBool("Walk", false);
  EXPECT_EQ(WalkPose(*look), Matrix4x4(1));
}

TEST(ProceduralTextures, TilingTexturesAreSeamless) {
  testing_support::TempDir dir;
  EngineConfig c;
  c.consoleLog = false;
  // This test does not use the fixture, so it makes its own engine, which stays alive while the
  // textures are created and read.
  Engine e(c);
  for (const char* name : {"bricks", "grass", "tiles"}) {
    auto t = ProceduralTextures::Make(name);
    // Opposite edges continue each other: the jump across the wrap is no bigger than the
    // largest jump between neighbouring columns inside the texture.
    auto diff = [&](int x0, int x1) {
      // Adds up the absolute red, green and blue differences of two columns over the full height;
      // alpha is left out. The result is one number per pair of columns, so pairs can be compared
      // by size.
      int d = 0;
      for (int y = 0; y < t->height(); ++y) {
        Color32 a = t->GetPixel32(x0, y), b = t->GetPixel32(x1, y);
        d += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
      }
      return d;
    };
    int inner = 0;
    for (int x = 0; x + 1 < t->width(); ++x) inner = std::max(inner, diff(x, x + 1));
    // The last column against column 0 is the step seen where two copies of the texture meet.
    EXPECT_LE(diff(t->width() - 1, 0), inner) << name;
  }
  // An unknown name throws instead of giving back an empty reference.
  EXPECT_THROW(ProceduralTextures::Make("nope"), DataError);
}

// Each name is painted once per process: a texture made again, in another engine, is a texture
// of its own with that name's pixels and size, never another name's.
TEST(ProceduralTextures, ATextureMadeAgainInAnotherEngineHasItsOwnPixels) {
  testing_support::TempDir dir;
  EngineConfig c;
  c.consoleLog = false;
  std::vector<std::vector<Color32>> first;
  {
    Engine e(c);
    for (const std::string& name : ProceduralTextures::Names()) first.push_back(ProceduralTextures::Make(name)->GetPixels32());
  }
  Engine e(c);
  const auto& names = ProceduralTextures::Names();
  for (size_t i = 0; i < names.size(); ++i) {
    auto t = ProceduralTextures::Make(names[i]);
    EXPECT_EQ(t->name(), "gen:" + names[i]);
    EXPECT_TRUE(t->GetPixels32() == first[i]) << names[i];
    t->SetPixel(0, 0, Color(0.5f, 0, 1, 1)); // a change to one leaves the next made as painted
    EXPECT_TRUE(ProceduralTextures::Make(names[i])->GetPixels32() == first[i]) << names[i];
  }
}

} // namespace
