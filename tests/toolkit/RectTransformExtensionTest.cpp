// The rect-transform helpers: edge setters and adders, the root canvas, screen-position mapping.
#include <gtest/gtest.h>

#include "engine/input/Camera.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiTypes.hpp"
#include "tests/toolkit/ToolkitUiFixture.hpp"
#include "toolkit/ComponentExtension.hpp"
#include "toolkit/RectTransformExtension.hpp"

using namespace eng;
using namespace Quorvel;
using RTE = Quorvel::RectTransformExtension;
using toolkit_tests::ToolkitUiTest;

namespace {

TEST_F(ToolkitUiTest, EdgeSettersAndAddersWriteTheirComponentOnly) {
  auto canvas = MakeCanvas();
  auto go = AddElement(canvas->gameObject(), "E");
  RectTransform& rt = RT(*go);
  // Each case reads its result twice: through the matching helper getter and through the engine's
  // own property. A setter and getter that were wrong in the same way would agree with each other
  // but not with the raw value.
  struct Case {
    const char* name;
    void (*act)(RectTransform&);
    float (*read)(const RectTransform&);
    float want;
    Vector2 (*raw)(const RectTransform&);
    Vector2 rawWant;
  };
  // With stretched anchors and a centred pivot, a size delta of (-40, -60) gives offsets of (20,
  // 30) at the lower left and (-20, -30) at the upper right. The insets are therefore 20 on the
  // left and right, and 30 on the top and bottom.
  auto reset = [&] {
    rt.SetAnchors({0, 0}, {1, 1});
    rt.SetPivot({0.5f, 0.5f});
    rt.SetSizeDelta({-40, -60});
    rt.SetAnchoredPosition({0, 0});
  };
  // Right and top are insets, so their sign is opposite to offsetMax: adding 5 to a top of 30
  // gives 35, stored as -35. Left and bottom match offsetMin directly, as in 20 + 7 = 27. Width
  // and height are the size delta and not the visible size, so adding 10 to -40 gives -30. The raw
  // pair also holds the other axis, which must keep its starting value.
  const Case cases[] = {
      {"SetRight 20",
       [](RectTransform& r) { RTE::SetRight(r, 20); },
       RTE::Right,
       20,
       [](const RectTransform& r) { return r.offsetMax(); },
       {-20, -30}},
      {"AddTop 5 on 30",
       [](RectTransform& r) { RTE::AddTop(r, 5); },
       RTE::Top,
       35,
       [](const RectTransform& r) { return r.offsetMax(); },
       {-20, -35}},
      {"AddLeft 7",
       [](RectTransform& r) { RTE::AddLeft(r, 7); },
       RTE::Left,
       27,
       [](const RectTransform& r) { return r.offsetMin(); },
       {27, 30}},
      {"SetBottom 1",
       [](RectTransform& r) { RTE::SetBottom(r, 1); },
       RTE::Bottom,
       1,
       [](const RectTransform& r) { return r.offsetMin(); },
       {20, 1}},
      {"AddX 3",
       [](RectTransform& r) { RTE::AddX(r, 3); },
       RTE::X,
       3,
       [](const RectTransform& r) { return r.anchoredPosition(); },
       {3, 0}},
      {"SetY -4",
       [](RectTransform& r) { RTE::SetY(r, -4); },
       RTE::Y,
       -4,
       [](const RectTransform& r) { return r.anchoredPosition(); },
       {0, -4}},
      {"AddWidth 10",
       [](RectTransform& r) { RTE::AddWidth(r, 10); },
       RTE::Width,
       -30,
       [](const RectTransform& r) { return r.sizeDelta(); },
       {-30, -60}},
      {"SetHeight 0",
       [](RectTransform& r) { RTE::SetHeight(r, 0); },
       RTE::Height,
       0,
       [](const RectTransform& r) { return r.sizeDelta(); },
       {-40, 0}},
      {"AddRight 0 changes nothing",
       [](RectTransform& r) { RTE::AddRight(r, 0); },
       RTE::Right,
       20,
       [](const RectTransform& r) { return r.offsetMax(); },
       {-20, -30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the adders would build on the previous case and the expected numbers would no
    // longer hold.
    reset();
    c.act(rt);
    EXPECT_FLOAT_EQ(c.read(rt), c.want);
    EXPECT_EQ(c.raw(rt), c.rawWant);
  }
  // Stretched anchors: the width setter changes the size delta, so 0 is the parent's width.
  reset();
  RTE::SetWidth(rt, 0);
  // The visible width is the parent's width plus the size delta: 500 + 0 here, where the reset
  // state has 500 - 40 = 460.
  EXPECT_FLOAT_EQ(rt.rect().width, 500);
}

TEST_F(ToolkitUiTest, RootCanvasOfNestedCanvasAndItsCache) {
  auto root = MakeCanvas("Root");
  auto nestedGo = AddElement(root->gameObject(), "Nested");
  auto nested = nestedGo->AddComponent<Canvas>();
  auto leaf = AddElement(*nestedGo, "Leaf");
  // The nearest canvas above the leaf is not the root one, so a search that stops at the first
  // canvas it meets would fail below.
  EXPECT_FALSE(nested->isRootCanvas());

  Ref<Canvas> cache;
  EXPECT_TRUE(RTE::GetRootCanvas(RT(*leaf), cache).Is(root.Get()));
  EXPECT_TRUE(cache.Is(root.Get()));
  // A fresh cache makes the component version do its own search instead of returning what the
  // first call stored.
  Ref<Canvas> cache2;
  auto image = leaf->AddComponent<Image>();
  EXPECT_TRUE(ComponentExtension::GetRootCanvas(Ref<Component>(image), cache2).Is(root.Get()));

  // A live root canvas in the cache is returned as it is, even for another element.
  auto other = MakeCanvas("Other");
  auto stray = AddElement(other->gameObject(), "Stray");
  // The cached canvas is not compared with the element, so one cache handle must not be shared
  // between elements under different root canvases.
  EXPECT_TRUE(RTE::GetRootCanvas(RT(*stray), cache).Is(root.Get()));
  // Once it is destroyed, the next call searches again.
  Object::DestroyImmediate(root->gameObjectRef());
  // Immediate destruction makes the cached handle dead without a frame step, and a dead handle
  // counts as no cache at all.
  EXPECT_TRUE(RTE::GetRootCanvas(RT(*stray), cache).Is(other.Get()));
  // No canvas above: empty, and the cache stays empty.
  auto lonely = GameObject::Create("Lonely");
  lonely->AddComponent<RectTransform>();
  Ref<Canvas> none;
  EXPECT_FALSE(RTE::GetRootCanvas(RT(*lonely), none).isAlive());
  // Since a failed search stores nothing, a later call with the same handle will search again.
  EXPECT_TRUE(none.isNull());
}

TEST_F(ToolkitUiTest, ScreenPositionMappingForEachRenderMode) {
  auto camGo = GameObject::Create("Camera");
  auto cam = camGo->AddComponent<Camera>();
  auto canvas = MakeCanvas();
  auto go = AddElement(canvas->gameObject(), "E");
  RectTransform& rt = RT(*go);
  rt.SetSizeDelta({100, 40});
  rt.SetPivot({0.25f, 0.75f});
  rt.SetAnchoredPosition({30, -50});

  // Overlay: screen point to the element's local point; the pivot maps to (0, 0).
  Vector2 screenPivot = RTE::GetScreenPosition(rt, *canvas, {0, 0});
  Vector3 local = RTE::ScreenPositionToPosition(rt, *canvas, screenPivot);
  EXPECT_NEAR(local.x, 0, 1e-3);
  EXPECT_NEAR(local.y, 0, 1e-3);
  // (scale 2: one canvas unit is two pixels)
  EXPECT_NEAR(screenPivot.x, 500 + 60, 1e-3);
  EXPECT_NEAR(screenPivot.y, 1000 - 100, 1e-3);
  // 560 of 1000 pixels across the screen is 0.56.
  EXPECT_NEAR(RTE::GetViewPortPosition(rt, *canvas, {0, 0}).x, 0.56f, 1e-5);

  // Camera mode: measured from the lower-left corner.
  canvas->renderMode = RenderMode::ScreenSpaceCamera;
  canvas->worldCamera = cam;
  canvas->planeDistance = 10;
  // No frame is stepped in this test, so the canvas has to be placed in front of the camera
  // explicitly before anything is projected through it.
  canvas->UpdatePlacement();
  // Changing the render mode must not move the element on screen, so the pixel is the same as for
  // the overlay. The tolerance is wider because the point now goes through the camera projection.
  Vector2 pivotOnScreen = RTE::GetScreenPosition(rt, *canvas, {0, 0});
  EXPECT_NEAR(pivotOnScreen.x, 560, 0.05);
  EXPECT_NEAR(pivotOnScreen.y, 900, 0.05);
  Vector3 p = RTE::ScreenPositionToPosition(rt, *canvas, pivotOnScreen);
  // In this mode the result is the distance from the lower-left corner, so the pivot reads (25,
  // 30) where the overlay gave (0, 0).
  EXPECT_NEAR(p.x, 100 * 0.25f, 1e-2);
  EXPECT_NEAR(p.y, 40 * 0.75f, 1e-2);
  // Relative to the pivot this corner is (-25, -30); mapped back, it is the origin.
  Vector2 lowerLeft = RTE::GetScreenPosition(rt, *canvas, {rt.rect().xMin(), rt.rect().yMin()});
  Vector3 q = RTE::ScreenPositionToPosition(rt, *canvas, lowerLeft);
  EXPECT_NEAR(q.x, 0, 1e-2);
  EXPECT_NEAR(q.y, 0, 1e-2);
  // The screen centre reads (0.5, 0.5) as a viewport position.
  Vector3 centreLocal = RTE::ScreenPositionToPosition(rt, *canvas, {500, 1000});
  // The two helpers measure from different points here: the value above starts at the corner,
  // while this call expects one relative to the pivot. Subtracting the pivot's (25, 30) converts
  // between them.
  Vector2 vp = RTE::GetViewPortPosition(rt, *canvas, {centreLocal.x - 25, centreLocal.y - 30});
  EXPECT_NEAR(vp.x, 0.5f, 1e-4);
  EXPECT_NEAR(vp.y, 0.5f, 1e-4);

  // World space: the world point on the element's plane.
  canvas->renderMode = RenderMode::WorldSpace;
  // The placement is not updated after the mode change, so the element stays where camera mode put
  // it and the earlier pivot pixel still points at it. The result is now a world position and no
  // longer a local one.
  Vector3 w = RTE::ScreenPositionToPosition(rt, *canvas, pivotOnScreen);
  Vector3 pivotWorld = rt.position();
  EXPECT_NEAR(w.x, pivotWorld.x, 1e-3);
  EXPECT_NEAR(w.y, pivotWorld.y, 1e-3);
  EXPECT_NEAR(w.z, pivotWorld.z, 1e-3);
}

// A world-space canvas with no camera of its own maps both ways through the main camera: the
// pivot's screen point comes back to the pivot.
TEST_F(ToolkitUiTest, WorldSpaceCanvasWithoutACameraRoundTripsThroughTheMainCamera) {
  auto camGo = GameObject::Create("Main Camera");
  // The tag is what marks this as the main camera, which the mapping falls back on when the canvas
  // names none.
  camGo->SetTag("MainCamera");
  camGo->AddComponent<Camera>();
  camGo->transform().SetPosition({0, 0, -10});
  auto canvas = MakeCanvas();
  canvas->renderMode = RenderMode::WorldSpace;
  canvas->gameObject().transform().SetPosition({1, 2, 0});
  // At this scale the 100 by 40 element is 1 by 0.4 world units, so a mapping that forgot the
  // canvas scale would be wrong by a factor of 100.
  canvas->gameObject().transform().SetLocalScale({0.01f, 0.01f, 0.01f});
  auto go = AddElement(canvas->gameObject(), "E");
  RectTransform& rt = RT(*go);
  rt.SetSizeDelta({100, 40});
  rt.SetAnchoredPosition({30, -50});
  ASSERT_TRUE(canvas->worldCamera.isNull());
  // The pivot alone would hide a wrong scale or a flipped axis, since zero stays zero. The second
  // point is 0.2 right and 0.1 down from it in world units.
  for (Vector2 local : {Vector2(0, 0), Vector2(20, -10)}) {
    Vector2 screen = RTE::GetScreenPosition(rt, *canvas, local);
    Vector3 back = RTE::ScreenPositionToPosition(rt, *canvas, screen);
    // World-space mapping returns world points, so the local point has to be transformed before
    // the two can be compared.
    Vector3 want = rt.TransformPoint({local.x, local.y, 0});
    EXPECT_NEAR(back.x, want.x, 1e-3);
    EXPECT_NEAR(back.y, want.y, 1e-3);
    EXPECT_NEAR(back.z, want.z, 1e-3);
  }
}

} // namespace
