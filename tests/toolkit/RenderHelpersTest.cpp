// Texture, sprite and render-texture helpers, the camera-fitting sprite and ParticleDestroy.
// The render-texture cases run on a real GL context when one can be made, and on the null path
// (render textures kept in memory) otherwise; both must keep the same rules.
#include <gtest/gtest.h>

#include "engine/EngineTypes.hpp"
#include "engine/anim/ParticleSystem.hpp"
#include "engine/core/CoreTypes.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/input/Camera.hpp"
#include "engine/mesh/MeshComponents.hpp"
#include "engine/render/DrawTypes.hpp"
#include "engine/render/GlDevice.hpp"
#include "engine/render/RenderTypes.hpp"
#include "tests/common/EngineFixture.hpp"
#include "toolkit/MeshExtension.hpp"
#include "toolkit/RenderTextureExtension.hpp"
#include "toolkit/RenderTextureUtil.hpp"
#include "toolkit/ScreenUtil.hpp"
#include "toolkit/SpriteRenderFitCamera.hpp"
#include "toolkit/TextureSpriteExtension.hpp"

using namespace eng;
using namespace Quorvel;

namespace {

// What the helpers draw with: textures, meshes, cameras, particles and the helpers' own types.
void RegisterTypesUnderTest() {
  // The scenes in these tests name their components by type string, so both sets of types have to
  // be registered before a scene is loaded.
  RegisterEngineTypes();
  RegisterRenderToolkitTypes();
}

// The parameter chooses the path: false runs without a graphics device, true asks for a real GL
// context.
class RenderHelpers : public testing_support::EngineFixture, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    RegisterTypesUnderTest();
  }
  void TearDown() override {
    // The engine goes first so that what it still holds is released while the GL device exists;
    // the device can go after that, and the base class cleans up last.
    engine.reset();
    device.reset();
    EngineFixture::TearDown();
  }
  // With GetParam() true: a real GL context, or a skip when none can be made.
  bool WantGpu() {
    // True means the test may go on, which the null path can do without a device. False asks the
    // caller to skip, because GTEST_SKIP returns from the function it is written in and would not
    // end the test from here.
    if (!GetParam()) return true;
    GlDeviceOptions o;
    o.offscreen = true;
    // The surface is smaller than the 256 by 128 render texture under test, so its far corner
    // pixel cannot have been read from the surface by mistake.
    o.width = 32;
    o.height = 32;
    device = GlDevice::Create(o);
    return device != nullptr;
  }
  std::unique_ptr<GlDevice> device;
};

TEST_P(RenderHelpers, RenderTextureOperationsRestoreTheActiveTarget) {
  if (!WantGpu()) GTEST_SKIP() << "no GL context can be made here";
  auto rt = Assets::Create<RenderTexture>(256, 128, 0);
  auto other = Assets::Create<RenderTexture>(4, 4, 0);
  // Two starting states are tried, no active target and a different texture. A helper that simply
  // cleared the active target when done would pass the first and fail the second.
  for (Ref<RenderTexture> before : {Ref<RenderTexture>(), other}) {
    RenderTexture::SetActive(before);
    RenderTextureExtension::Clear(rt, Color(1, 0, 0, 1));
    EXPECT_TRUE(RenderTexture::active() == before);
    Ref<Texture2D> copy = RenderTextureExtension::CreateTexture2D(rt);
    EXPECT_TRUE(RenderTexture::active() == before);
    ASSERT_EQ(copy->width(), 256);
    ASSERT_EQ(copy->height(), 128);
    EXPECT_EQ(copy->GetPixel32(0, 0), (Color32{255, 0, 0, 255}));
    // The opposite corner shows that the clear and the copy covered the full area and not just the
    // first pixels.
    EXPECT_EQ(copy->GetPixel32(255, 127), (Color32{255, 0, 0, 255}));
    auto small = Assets::Create<Texture2D>(16, 8, TextureFormat::RGBA32, false);
    // The source is cleared again without a colour, so the red from before must be gone from what
    // is copied next.
    RenderTextureExtension::Clear(rt);
    RenderTextureExtension::CopyToTexture(rt, small);
    EXPECT_TRUE(RenderTexture::active() == before);
    EXPECT_EQ(small->width(), 16) << "the texture is not resized";
    EXPECT_EQ(small->GetPixel32(15, 7), (Color32{0, 0, 0, 0})) << "cleared to transparent black";
  }
  // An empty handle raises before anything changes.
  RenderTexture::SetActive(other);
  EXPECT_THROW(RenderTextureExtension::Clear(Ref<RenderTexture>()), NullReferenceError);
  // The target set just before the failing call is still active, so the error came before any
  // switch of target.
  EXPECT_TRUE(RenderTexture::active() == other);
}

INSTANTIATE_TEST_SUITE_P(GpuAndNullPath, RenderHelpers, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Gpu" : "NullPath"; });

// Serves the tests that need registered types but no choice between the GPU and the null path.
class ToolkitRender : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    RegisterTypesUnderTest();
  }
};

TEST_F(ToolkitRender, ScreenSizeRenderTextureHasNoDepth) {
  Ref<RenderTexture> rt = RenderTextureUtil::CreateScreenSize(RenderTextureFormat::ARGB32);
  EXPECT_EQ(Vector2Int(rt->width(), rt->height()), ScreenUtil::Size());
  EXPECT_EQ(rt->depth(), 0);
  EXPECT_EQ(rt->format(), RenderTextureFormat::ARGB32);
}

TEST_F(ToolkitRender, SpriteOfTextureAndSizes) {
  auto tex = Assets::Create<Texture2D>(200, 100);
  Ref<Sprite> s = Texture2DExtension::CreateSprite(tex);
  EXPECT_EQ(s->rect().width, 200);
  EXPECT_EQ(s->rect().height, 100);
  EXPECT_EQ(s->normalizedPivot(), Vector2(0.5f, 0.5f));
  EXPECT_EQ(s->pixelsPerUnit(), 100);
  EXPECT_EQ(s->meshType(), SpriteMeshType::FullRect);
  // At 100 pixels per unit, 200 by 100 pixels become 2 by 1 units; a sprite is flat, so its depth
  // is 0.
  EXPECT_EQ(s->bounds().size(), Vector3(2, 1, 0));
  EXPECT_EQ(s->bounds().center, Vector3(0, 0, 0)) << "centred on its pivot";
  EXPECT_EQ(Texture2DExtension::Size(tex), Vector2Int(200, 100));
  // A sprite cut from an atlas reports the whole atlas.
  auto atlas = Assets::Create<Texture2D>(1024, 1024);
  Ref<Sprite> cut = Sprite::Create(atlas, Rect(64, 128, 32, 16), Vector2(0.5f, 0.5f));
  EXPECT_EQ(SpriteExtension::Size(cut), Vector2Int(1024, 1024));
  // The rectangle would end at x = 1000 + 64 = 1064, outside the 1024 pixel atlas.
  EXPECT_THROW(Sprite::Create(atlas, Rect(1000, 0, 64, 64), Vector2(0.5f, 0.5f)), ArgumentError);
}

TEST_F(ToolkitRender, MeshBoundsOfVertices) {
  Mesh m;
  std::vector<Vector3> v = {{-1, 0, 2}, {3, 5, 2}, {0, 1, 2}};
  m.SetVertices(v);
  Bounds b = MeshExtension::GetBounds(m);
  // X runs from -1 to 3 and y from 0 to 5, so the centre is (1, 2.5) and the extents, being half
  // sizes, are (2, 2.5). All z values are 2, which leaves no depth.
  EXPECT_EQ(b.center, Vector3(1, 2.5f, 2));
  EXPECT_EQ(b.extents, Vector3(2, 2.5f, 0));
  Mesh empty;
  // A mesh without vertices gives empty bounds and not an error.
  EXPECT_EQ(MeshExtension::GetBounds(empty).extents, Vector3(0));
}

struct FitCase {
  const char* name;
  Vector2Int screen;
  bool orthographic;
  float expected; // local scale; < 0: left unchanged
};

class SpriteFit : public ToolkitRender, public ::testing::WithParamInterface<FitCase> {};

TEST_P(SpriteFit, ScalesFromSpriteCameraAndAspect) {
  const FitCase c = GetParam();
  // These fields are static and keep their values from case to case, so each case sets its own
  // screen size before the scene runs a frame.
  ScreenUtil::InitSize = true;
  ScreenUtil::_Size = c.screen;
  // The view starts at scale 7, a value no fitted case expects, so an untouched scale cannot be
  // mistaken for a computed one.
  LoadScene("s", std::string(R"({"objects": [
    {"name": "Cam", "components": [{"type": "Camera", "Orthographic": )") +
                     (c.orthographic ? "true" : "false") + R"(, "OrthographicSize": 5}]},
    {"name": "View", "scale": [7, 7, 7], "components": [{"type": "SpriteRenderer"}]},
    {"name": "Fit", "components": [{"type": "SpriteRenderFitCamera", "SpriteView": {"ref": "View"}, "Camera": {"ref": "Cam"}}]}]})");
  auto view = FindGameObject("View")->GetComponent<SpriteRenderer>();
  // The sprite is 1000 by 500 pixels, or 10 by 5 units, which is the size looked for in the
  // report. It has to be assigned before the step in which the fit is done.
  view->sprite = Texture2DExtension::CreateSprite(Assets::Create<Texture2D>(1000, 500));
  Step(1);
  const float want = c.expected < 0 ? 7.0f : c.expected;
  EXPECT_FLOAT_EQ(view->transform().localScale().x, want);
  EXPECT_FLOAT_EQ(view->transform().localScale().z, want);
  // The report is written every frame, also for a perspective camera.
  auto lines = log->ChannelLines(SpriteRenderFitCamera::kLogChannel);
  // One frame was stepped, so there is one report.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("size: (10, 5)"), std::string::npos) << lines[0];
  // Three line breaks make the report a single entry of four lines.
  EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), '\n'), 3);
}

// Portrait and Perspective share the same screen size and differ just in the camera type, so the
// unchanged scale must come from the projection.
INSTANTIATE_TEST_SUITE_P(Cases, SpriteFit,
                         ::testing::Values(FitCase{"Portrait", {500, 1000}, true, 0.5f},
                                           FitCase{"Wide", {2500, 1000}, true, 0.4f},
                                           FitCase{"Perspective", {500, 1000}, false, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolkitRender, ParticleDestroyEndsItsObjectOnceTheSystemStops) {
  LoadScene("s", R"({"objects": [{"name": "Bang", "components": [
    {"type": "ParticleSystem", "looping": false, "duration": 0.2, "startLifetime": 0.3, "rateOverTime": 0,
     "bursts": [{"time": 0, "count": 5}]},
    {"type": "ParticleDestroy"}]}]})");
  // The handle outlives the object and reports its death, so the loop below need not look it up by
  // name again.
  Ref<GameObject> bang(FindGameObject("Bang"));
  Step(2);
  ASSERT_TRUE(bang.isAlive());
  EXPECT_FALSE(bang->GetComponent<ParticleSystem>()->isStopped());
  int frames = 2;
  // The limit of 120 frames, two seconds at 60 a second, keeps a failure from looping forever.
  while (bang.isAlive() && frames < 120) {
    Step(1);
    ++frames;
  }
  EXPECT_FALSE(bang.isAlive());
  // Emission ends at 0.2 s, the last particle dies at 0.3 s (18 frames); the object goes then.
  EXPECT_GE(frames, 18) << "not while particles still live";
  // Three frames beyond the 18 are allowed for noticing the stop and removing the object.
  EXPECT_LE(frames, 21);
  // Added alone, it brings its particle system.
  LoadScene("t", R"({"objects": [{"name": "Lone", "components": [{"type": "ParticleDestroy"}]}]})");
  EXPECT_TRUE(FindGameObject("Lone")->GetComponent<ParticleSystem>().isAlive());
}

} // namespace
