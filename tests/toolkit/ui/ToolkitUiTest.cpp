// The screen and UI toolkit: screen metrics, rect-transform helpers, safe-area fitting, the
// rounded rectangle, the multi-graphic button and the small value helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Registry.hpp"
#include "engine/core/Screen.hpp"
#include "engine/input/Camera.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/render/Texture2D.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/DeviceProfiles.hpp"
#include "engine/ui/Layout.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiTypes.hpp"
#include "tests/common/EngineFixture.hpp"
#include "toolkit/ButtonMultiGraphic.hpp"
#include "toolkit/ComponentExtension.hpp"
#include "toolkit/RectTransformExtension.hpp"
#include "toolkit/Register.hpp"
#include "toolkit/RoundRect.hpp"
#include "toolkit/SafeArea.hpp"
#include "toolkit/ScreenUtil.hpp"
#include "toolkit/ValueHelpers.hpp"

using namespace eng;
using namespace Quorvel;
using RTE = Quorvel::RectTransformExtension;

namespace {

// Every test of this fixture starts from the same state: an empty active scene, the registered
// types and a portrait phone screen. MakeCanvas and AddElement build the tree under test, and RT
// gives its rect transforms.
class ToolkitUiTest : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    LoadScene("empty", R"({"objects": []})"); // objects made in code join this active scene
    RegisterInputTypes();
    toolkit_module::RegisterTypes();
    // The phone of the examples: 1000 x 2000 pixels, 50 px gesture bar, 75 px notch.
    Screen::SetSize(1000, 2000);
    // The rectangle is x, y, width, height from the lower left: 50 + 1875 = 1925 leaves 75 of the
    // 2000 pixels at the top.
    Screen::SetSafeArea({0, 50, 1000, 1875});
  }

  // An overlay canvas scaled to 500 x 1000 canvas units.
  Ref<Canvas> MakeCanvas(const std::string& name = "Canvas") {
    auto go = GameObject::Create(name);
    auto canvas = go->AddComponent<Canvas>();
    auto scaler = go->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {500, 1000};
    // Places the canvas now, so tests can read its size without stepping a frame. 1000 / 500 and
    // 2000 / 1000 both give 2 pixels per canvas unit.
    canvas->UpdatePlacement();
    return canvas;
  }
  static Ref<GameObject> AddElement(GameObject& parent, const std::string& name) {
    auto go = GameObject::Create(name);
    go->transform().SetParent(&parent.transform(), false);
    go->AddComponent<RectTransform>();
    return go;
  }
  // The cast is to a reference, so an object with a plain transform throws std::bad_cast instead
  // of giving null.
  static RectTransform& RT(GameObject& g) { return dynamic_cast<RectTransform&>(g.transform()); }
};

// ---- Screen metrics ----

TEST_F(ToolkitUiTest, ScreenMetricsOfThePhoneExample) {
  EXPECT_EQ(ScreenUtil::SafeAreaLeft(), 0);
  EXPECT_EQ(ScreenUtil::SafeAreaRight(), 0);
  EXPECT_EQ(ScreenUtil::SafeAreaBottom(), 50);
  EXPECT_EQ(ScreenUtil::SafeAreaTop(), 75);
  EXPECT_FLOAT_EQ(ScreenUtil::AspectRatio(), 0.5f);
  EXPECT_EQ(ScreenUtil::Center(), Vector2(500, 1000));
  EXPECT_EQ(ScreenUtil::ScaleFactor(), 1);
  EXPECT_FLOAT_EQ(SafeAreaView::BottomSize(), 125);

  // Turned: the cached size stays, the insets follow the screen.
  Screen::SetSize(2000, 1000);
  Screen::SetSafeArea({60, 0, 1880, 1000});
  EXPECT_EQ(ScreenUtil::Size(), Vector2Int(1000, 2000));
  // The right inset is 2000 - (60 + 1880) = 60, taken from the screen's current width; the cached
  // width of 1000 would give -940.
  EXPECT_EQ(ScreenUtil::SafeAreaRight(), 60);
  EXPECT_EQ(ScreenUtil::SafeAreaTop(), 0);
}

// ---- Rect transform extensions ----

TEST_F(ToolkitUiTest, EdgeSettersAndAddersWriteTheirComponentOnly) {
  auto canvas = MakeCanvas();
  auto go = AddElement(canvas->gameObject(), "E");
  RectTransform& rt = RT(*go);
  // A case is checked twice: read goes through the helper's own getter, and raw looks at the
  // stored vector, which also shows that the other component kept its value.
  struct Case {
    const char* name;
    void (*act)(RectTransform&);
    float (*read)(const RectTransform&);
    float want;
    Vector2 (*raw)(const RectTransform&);
    Vector2 rawWant;
  };
  // With full stretch and a centred pivot, a size delta of (-40, -60) gives offsets of (20, 30)
  // and (-20, -30), so left and right start at 20, bottom and top at 30.
  auto reset = [&] {
    rt.SetAnchors({0, 0}, {1, 1});
    rt.SetPivot({0.5f, 0.5f});
    rt.SetSizeDelta({-40, -60});
    rt.SetAnchoredPosition({0, 0});
  };
  // Right and top are insets, the negated components of offsetMax: SetRight 20 stores -20, and
  // AddTop 5 turns -30 into -35. Left and bottom are offsetMin as it stands. Width and height are
  // the size delta, not the drawn size, hence -40 + 10 = -30.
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
    reset();
    c.act(rt);
    EXPECT_FLOAT_EQ(c.read(rt), c.want);
    EXPECT_EQ(c.raw(rt), c.rawWant);
  }
  // Stretched anchors: the width setter changes the size delta, so 0 is the parent's width.
  reset();
  RTE::SetWidth(rt, 0);
  EXPECT_FLOAT_EQ(rt.rect().width, 500);
}

TEST_F(ToolkitUiTest, RootCanvasOfNestedCanvasAndItsCache) {
  auto root = MakeCanvas("Root");
  auto nestedGo = AddElement(root->gameObject(), "Nested");
  auto nested = nestedGo->AddComponent<Canvas>();
  auto leaf = AddElement(*nestedGo, "Leaf");
  // A canvas below another canvas is not a root, so the searches from the leaf have to pass over
  // it.
  EXPECT_FALSE(nested->isRootCanvas());

  Ref<Canvas> cache;
  EXPECT_TRUE(RTE::GetRootCanvas(RT(*leaf), cache).Is(root.Get()));
  EXPECT_TRUE(cache.Is(root.Get()));
  Ref<Canvas> cache2;
  auto image = leaf->AddComponent<Image>();
  EXPECT_TRUE(ComponentExtension::GetRootCanvas(Ref<Component>(image), cache2).Is(root.Get()));

  // A live root canvas in the cache is returned as it is, even for another element.
  auto other = MakeCanvas("Other");
  auto stray = AddElement(other->gameObject(), "Stray");
  EXPECT_TRUE(RTE::GetRootCanvas(RT(*stray), cache).Is(root.Get()));
  // Once it is destroyed, the next call searches again.
  Object::DestroyImmediate(root->gameObjectRef());
  EXPECT_TRUE(RTE::GetRootCanvas(RT(*stray), cache).Is(other.Get()));
  // No canvas above: empty, and the cache stays empty.
  auto lonely = GameObject::Create("Lonely");
  lonely->AddComponent<RectTransform>();
  Ref<Canvas> none;
  EXPECT_FALSE(RTE::GetRootCanvas(RT(*lonely), none).isAlive());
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
  // The canvas centre is at (500, 1000) pixels and the pivot lies (30, -50) units from it, which
  // at 2 pixels per unit puts it at (560, 900).
  rt.SetAnchoredPosition({30, -50});

  // Overlay: screen point to the element's local point; the pivot maps to (0, 0).
  Vector2 screenPivot = RTE::GetScreenPosition(rt, *canvas, {0, 0});
  Vector3 local = RTE::ScreenPositionToPosition(rt, *canvas, screenPivot);
  EXPECT_NEAR(local.x, 0, 1e-3);
  EXPECT_NEAR(local.y, 0, 1e-3);
  // (scale 2: one canvas unit is two pixels)
  EXPECT_NEAR(screenPivot.x, 500 + 60, 1e-3);
  EXPECT_NEAR(screenPivot.y, 1000 - 100, 1e-3);
  EXPECT_NEAR(RTE::GetViewPortPosition(rt, *canvas, {0, 0}).x, 0.56f, 1e-5);

  // Camera mode: measured from the lower-left corner.
  canvas->renderMode = RenderMode::ScreenSpaceCamera;
  canvas->worldCamera = cam;
  canvas->planeDistance = 10;
  canvas->UpdatePlacement();
  Vector2 pivotOnScreen = RTE::GetScreenPosition(rt, *canvas, {0, 0});
  EXPECT_NEAR(pivotOnScreen.x, 560, 0.05);
  EXPECT_NEAR(pivotOnScreen.y, 900, 0.05);
  Vector3 p = RTE::ScreenPositionToPosition(rt, *canvas, pivotOnScreen);
  // The pivot lies a quarter of 100 from the left and three quarters of 40 from the bottom, so it
  // reads (25, 30) here, where the overlay mode gave (0, 0).
  EXPECT_NEAR(p.x, 100 * 0.25f, 1e-2);
  EXPECT_NEAR(p.y, 40 * 0.75f, 1e-2);
  // GetScreenPosition takes points relative to the pivot, so the lower-left corner goes in as
  // (-25, -30) and comes back from the inverse as (0, 0).
  Vector2 lowerLeft = RTE::GetScreenPosition(rt, *canvas, {rt.rect().xMin(), rt.rect().yMin()});
  Vector3 q = RTE::ScreenPositionToPosition(rt, *canvas, lowerLeft);
  EXPECT_NEAR(q.x, 0, 1e-2);
  EXPECT_NEAR(q.y, 0, 1e-2);
  // The screen centre reads (0.5, 0.5) as a viewport position.
  Vector3 centreLocal = RTE::ScreenPositionToPosition(rt, *canvas, {500, 1000});
  // The two calls measure from different origins: subtracting (25, 30) turns a point measured from
  // the corner into one measured from the pivot.
  Vector2 vp = RTE::GetViewPortPosition(rt, *canvas, {centreLocal.x - 25, centreLocal.y - 30});
  EXPECT_NEAR(vp.x, 0.5f, 1e-4);
  EXPECT_NEAR(vp.y, 0.5f, 1e-4);

  // World space: the world point on the element's plane.
  canvas->renderMode = RenderMode::WorldSpace;
  // UpdatePlacement is not called after the switch, so the canvas stands where the camera mode put
  // it and the earlier screen point still meets the pivot.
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
  camGo->SetTag("MainCamera");
  camGo->AddComponent<Camera>();
  camGo->transform().SetPosition({0, 0, -10});
  auto canvas = MakeCanvas();
  canvas->renderMode = RenderMode::WorldSpace;
  canvas->gameObject().transform().SetPosition({1, 2, 0});
  // One canvas unit becomes a hundredth of a world unit, so the local point (20, -10) lies 0.2 and
  // 0.1 world units from the pivot.
  canvas->gameObject().transform().SetLocalScale({0.01f, 0.01f, 0.01f});
  auto go = AddElement(canvas->gameObject(), "E");
  RectTransform& rt = RT(*go);
  rt.SetSizeDelta({100, 40});
  rt.SetAnchoredPosition({30, -50});
  // The main camera stands in for a canvas that has none of its own, so this condition has to hold
  // for the test to mean anything.
  ASSERT_TRUE(canvas->worldCamera.isNull());
  // The second point is off the pivot, where a wrong scale would show; at the pivot itself it
  // would cancel out.
  for (Vector2 local : {Vector2(0, 0), Vector2(20, -10)}) {
    Vector2 screen = RTE::GetScreenPosition(rt, *canvas, local);
    Vector3 back = RTE::ScreenPositionToPosition(rt, *canvas, screen);
    Vector3 want = rt.TransformPoint({local.x, local.y, 0});
    EXPECT_NEAR(back.x, want.x, 1e-3);
    EXPECT_NEAR(back.y, want.y, 1e-3);
    EXPECT_NEAR(back.z, want.z, 1e-3);
  }
}

// ---- Safe-area fitting ----

TEST_F(ToolkitUiTest, SafeAreaViewFitsAnchorsOnEnabledAxesOnly) {
  // The area runs from 40 to 960 of 1000 pixels, which gives the x anchors 0.04 and 0.96. It
  // covers the full height, so a fitted y axis would read 0 and 1 and not the 0.2 and 0.8 of the
  // file.
  Screen::SetSafeArea({40, 0, 920, 2000});
  // Fields are set before creation when the component comes from a file.
  LoadScene("fit", R"({"objects": [{"name": "C", "components": [{"type": "Canvas"}], "children": [
      {"name": "V", "components": [{"type": "RectTransform", "AnchorMin": [0, 0.2], "AnchorMax": [1, 0.8]},
                                    {"type": "SafeAreaView", "EnableY": false}]}]}]})");
  auto& rt = dynamic_cast<RectTransform&>(FindGameObject("V")->transform());
  EXPECT_FLOAT_EQ(rt.anchorMin().x, 0.04f);
  EXPECT_FLOAT_EQ(rt.anchorMin().y, 0.2f);
  EXPECT_FLOAT_EQ(rt.anchorMax().x, 0.96f);
  EXPECT_FLOAT_EQ(rt.anchorMax().y, 0.8f);
}

TEST_F(ToolkitUiTest, SafeAreaAddAppliesInsetsInCanvasUnits) {
  auto canvas = MakeCanvas();
  struct Case {
    const char* name;
    std::vector<SafeAreaAdd::Element> elements;
    float (*read)(const RectTransform&);
    float base, want;
  };
  using P = SafeAreaAdd::Position;
  using O = SafeAreaAdd::Operate;
  using A = SafeAreaAdd::Area;
  // A pixel is half a canvas unit here, so the 75 pixel notch counts as 37.5 and the 50 pixel bar
  // as 25. Records on the same component add up: 100 - 37.5 - 25 = 37.5. An area outside the enum
  // contributes nothing.
  const Case cases[] = {
      {"Top add top", {{P::Top, O::Add, A::Top, 0}}, RTE::Top, 0, 37.5f},
      {"Top sub top", {{P::Top, O::Sub, A::Top, 0}}, RTE::Top, 0, -37.5f},
      {"Bottom add bottom", {{P::Bottom, O::Add, A::Bottom, 0}}, RTE::Bottom, 0, 25},
      {"Left add left (no inset)", {{P::Left, O::Add, A::Left, 0}}, RTE::Left, 0, 0},
      {"Height sub top and bottom",
       {{P::Height, O::Sub, A::Top, 0}, {P::Height, O::Sub, A::Bottom, 0}},
       RTE::Height,
       100,
       100 - 37.5f - 25},
      {"Y add bottom", {{P::Y, O::Add, A::Bottom, 0}}, RTE::Y, 10, 35},
      {"Area out of range counts 0", {{P::Width, O::Add, static_cast<A>(9), 0}}, RTE::Width, 100, 100},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto go = AddElement(canvas->gameObject(), "E" + std::to_string(n++));
    RectTransform& rt = RT(*go);
    rt.SetAnchors({0, 0}, {1, 1});
    rt.SetSizeDelta({0, 0});
    // Height, width and y get the case's base where the case reads them and 0 otherwise; edge
    // cases start at 0 because the size delta and position are then zero.
    RTE::SetHeight(rt, c.read == RTE::Height ? c.base : 0);
    RTE::SetWidth(rt, c.read == RTE::Width ? c.base : 0);
    RTE::SetY(rt, c.read == RTE::Y ? c.base : 0);
    auto add = go->AddComponent<SafeAreaAdd>(); // created at once: applies
    add->Elements = c.elements;
    // The creation already recorded the current screen, so the record is cleared; otherwise
    // ApplySafeArea would find no change and skip the new elements.
    add->PrevScreenSize = {0, 0};
    add->ApplySafeArea();
    EXPECT_FLOAT_EQ(c.read(rt), c.want);
    // Unchanged inputs: nothing more happens, and edits by others survive.
    Vector2 omin = rt.offsetMin(), omax = rt.offsetMax();
    add->ApplySafeArea();
    EXPECT_EQ(rt.offsetMin(), omin);
    EXPECT_EQ(rt.offsetMax(), omax);
    // Stands for an edit by other code: with the inputs unchanged, the next call must not write
    // the old offset back.
    RTE::AddLeft(rt, 3);
    omin = rt.offsetMin();
    add->ApplySafeArea();
    EXPECT_EQ(rt.offsetMin(), omin);
  }
}

TEST_F(ToolkitUiTest, RotationLeavesEachElementAtBasePlusTheNewAmount) {
  DeviceProfiles::Apply("phone-portrait");
  auto canvas = MakeCanvas();
  using P = SafeAreaAdd::Position;
  using O = SafeAreaAdd::Operate;
  using A = SafeAreaAdd::Area;
  const std::vector<SafeAreaAdd::Element> records = {
      {P::Top, O::Add, A::Top, 0}, {P::Left, O::Add, A::Left, 0}, {P::Height, O::Sub, A::Bottom, 0}};
  // An element at its base placement, fitted by the records.
  auto make = [&](const std::string& name) {
    auto go = AddElement(canvas->gameObject(), name);
    RectTransform& rt = RT(*go);
    // The base must be in place before the first fit with records, because the amounts are added
    // on top of what is there.
    rt.SetAnchors({0, 0}, {1, 1});
    rt.SetSizeDelta({-12, -8});
    rt.SetAnchoredPosition({3, 5});
    auto add = go->AddComponent<SafeAreaAdd>();
    add->Elements = records;
    add->PrevScreenSize = {0, 0}; // records given after creation: apply them at the next check
    add->ApplySafeArea();
    return go;
  };
  auto fitted = make("Fitted");
  // After each turn, it matches an element fitted once, from its base, for the new screen.
  for (const char* profile : {"phone-landscape", "phone-portrait", "phone-landscape"}) {
    SCOPED_TRACE(profile);
    DeviceProfiles::Apply(profile);
    Step(2); // the canvas follows the screen, then the element follows the canvas
    auto fresh = make(std::string("Fresh ") + profile);
    RectTransform& a = RT(*fitted);
    RectTransform& b = RT(*fresh);
    EXPECT_NEAR(a.offsetMin().x, b.offsetMin().x, 1e-3);
    EXPECT_NEAR(a.offsetMin().y, b.offsetMin().y, 1e-3);
    EXPECT_NEAR(a.offsetMax().x, b.offsetMax().x, 1e-3);
    EXPECT_NEAR(a.offsetMax().y, b.offsetMax().y, 1e-3);
    // And the amounts are the new screen's own.
    float fy = canvas->rectTransform().sizeDelta().y / static_cast<float>(Screen::height());
    // PrevValue is the amount in place now, in canvas units: pixels of inset times canvas height
    // over screen height.
    EXPECT_NEAR(fitted->GetComponent<SafeAreaAdd>()->Elements[0].PrevValue, fy * ScreenUtil::SafeAreaTop(), 1e-4);
  }
}

// The root canvas changes under the element without the element moving: a canvas comes to an
// ancestor, is disabled, comes back and is destroyed. Each time the element fits to the canvas
// that is the root then.
TEST_F(ToolkitUiTest, SafeAreaAddFollowsTheRootCanvasWhenACanvasAboveComesOrGoes) {
  // Outer has no canvas yet, so Inner is the root at first.
  auto outer = GameObject::Create("Outer");
  outer->AddComponent<RectTransform>();
  auto inner = MakeCanvas("Inner"); // 500 x 1000 canvas units
  inner->transform().SetParent(&outer->transform(), false);
  auto go = AddElement(inner->gameObject(), "E");
  auto add = go->AddComponent<SafeAreaAdd>();
  add->Elements = {{SafeAreaAdd::Position::Top, SafeAreaAdd::Operate::Add, SafeAreaAdd::Area::Top, 0}};
  add->PrevScreenSize = {0, 0};
  const float baseTop = RTE::Top(RT(*go));
  // The amount depends on which canvas is root: 75 pixels are 37.5 units under Inner, but 75 * 500
  // / 2000 = 18.75 under the outer canvas with its 250 x 500 reference.
  auto topFor = [&](const Canvas& root) { // a 75 px notch in the root's canvas units
    return baseTop + 75 * root.rectTransform().sizeDelta().y / static_cast<float>(Screen::height());
  };
  Step(2);
  ASSERT_FLOAT_EQ(RTE::Top(RT(*go)), baseTop + 37.5f);

  Ref<Canvas> added = outer->AddComponent<Canvas>();
  auto scaler = outer->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {250, 500};
  // The first change is empty because the canvas has already been added above. root is a function
  // so that it is evaluated after the change and the frames, when the canvas has its new size; the
  // last step names inner, since added no longer exists by then.
  const struct {
    const char* what;
    std::function<void()> change;
    std::function<Canvas&()> root;
  } steps[] = {
      {"canvas added above", [] {}, [&]() -> Canvas& { return *added; }},
      {"that canvas disabled", [&] { added->SetEnabled(false); }, [&]() -> Canvas& { return *inner; }},
      {"enabled again", [&] { added->SetEnabled(true); }, [&]() -> Canvas& { return *added; }},
      {"destroyed", [&] { Object::Destroy(added); }, [&]() -> Canvas& { return *inner; }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    Step(2); // the root canvas is placed, then the element fits
    EXPECT_FLOAT_EQ(RTE::Top(RT(*go)), topFor(step.root()));
  }
}

TEST_F(ToolkitUiTest, SafeAreaAddPaddingRoundsHalvesToEven) {
  auto canvas = MakeCanvas();
  auto go = AddElement(canvas->gameObject(), "List");
  auto group = go->AddComponent<VerticalLayoutGroup>();
  group->padding = {1, 2, 3, 4};
  auto pad = go->AddComponent<SafeAreaAddPadding>();
  using P = SafeAreaAddPadding::Position;
  pad->Elements = {{P::Top, SafeAreaAdd::Operate::Add, SafeAreaAdd::Area::Top, 0},
                   {P::Bottom, SafeAreaAdd::Operate::Add, SafeAreaAdd::Area::Bottom, 0},
                   {P::Left, SafeAreaAdd::Operate::Sub, SafeAreaAdd::Area::Top, 0}};
  pad->PrevScreenSize = {0, 0};
  pad->ApplySafeArea();
  EXPECT_EQ(group->padding.top, 3 + 38); // 37.5 rounds to 38
  EXPECT_EQ(group->padding.bottom, 4 + 25);
  EXPECT_EQ(group->padding.left, 1 - 38);
  // A subtraction is recorded with its sign: the next fit takes off -38 and puts on -12, which
  // leaves the left padding at 1 - 12 = -11.
  EXPECT_EQ(pad->Elements[2].PrevValue, -38);
  EXPECT_EQ(group->padding.right, 2);
  pad->ApplySafeArea();
  EXPECT_EQ(group->padding.top, 41);

  // A different notch: the old amount comes off before the new one goes on (12.5 gives 12).
  Screen::SetSafeArea({0, 50, 1000, 1925});
  // PrevScreenSize is not cleared this time: the changed area alone has to trigger the new fit.
  // The notch is now 2000 - 1975 = 25 pixels, or 12.5 units.
  pad->ApplySafeArea();
  EXPECT_EQ(group->padding.top, 3 + 12);
  EXPECT_EQ(group->padding.left, 1 - 12);
}

TEST_F(ToolkitUiTest, FittingWithoutCanvasOrLayoutGroupReportsOnceAndChangesNothing) {
  // This element has no canvas above it; the one named NoGroup further down has a canvas but no
  // layout group.
  auto lonely = GameObject::Create("Lonely");
  lonely->AddComponent<RectTransform>();
  auto add = lonely->AddComponent<SafeAreaAdd>();
  add->Elements = {{SafeAreaAdd::Position::Top, SafeAreaAdd::Operate::Add, SafeAreaAdd::Area::Top, 0}};
  const float baseTop = RTE::Top(RT(*lonely));
  // Several frames, so a report repeated per frame would raise the count of errors above the two
  // expected.
  Step(3);
  EXPECT_FLOAT_EQ(RTE::Top(RT(*lonely)), baseTop);
  auto canvas = MakeCanvas();
  auto noGroup = AddElement(canvas->gameObject(), "NoGroup");
  noGroup->AddComponent<SafeAreaAddPadding>();
  Step(3);
  int errors = 0;
  for (auto& l : log->errorLines()) errors += l.find("safe area is not applied") != std::string::npos;
  EXPECT_EQ(errors, 2);
  // Moved under a canvas, the element is fitted from then on.
  lonely->transform().SetParent(&canvas->transform(), false);
  Step();
  EXPECT_FLOAT_EQ(RTE::Top(RT(*lonely)), baseTop + 37.5f);
}

// ---- Rounded rectangle ----

TEST_F(ToolkitUiTest, RoundRectMeshCounts) {
  auto canvas = MakeCanvas();
  auto go = AddElement(canvas->gameObject(), "Panel");
  RT(*go).SetSizeDelta({100, 40});
  auto rr = go->AddComponent<RoundRect>();
  rr->Round = 10;
  for (int split : {1, 2, 10}) {
    SCOPED_TRACE(split);
    rr->SplitCount = split;
    // The fields were written directly, so the mesh has to be marked for rebuilding by hand.
    rr->SetVerticesDirty();
    const UIMesh& m = rr->mesh();
    // Five quads take 20 vertices and 30 indices. A corner is a fan with a centre and split + 1
    // rim points, and its split triangles take 3 indices apiece: for 10 that is 20 + 4 * 12 = 68
    // and 30 + 4 * 30 = 150.
    EXPECT_EQ(m.vertices.size(), static_cast<size_t>(20 + 4 * (split + 2)));
    EXPECT_EQ(m.indices.size(), static_cast<size_t>(30 + 12 * split));
  }
  EXPECT_EQ(rr->mesh().vertices.size(), 68u);
  EXPECT_EQ(rr->mesh().indices.size(), 150u);
}

TEST_F(ToolkitUiTest, RoundRectUpperRightFanAndTextureCoordinates) {
  auto canvas = MakeCanvas();
  auto go = AddElement(canvas->gameObject(), "Panel");
  RT(*go).SetSizeDelta({100, 40}); // (-50, -20) to (50, 20)
  auto rr = go->AddComponent<RoundRect>();
  rr->Round = 10;
  rr->SplitCount = 2;
  rr->SetColor({1, 0.5f, 0.25f, 1});
  const UIMesh& m = rr->mesh();
  // Five quads (20 vertices) come first; the upper-right fan follows.
  const float c45 = std::cos(45 * 0.0174532924f), s45 = std::sin(45 * 0.0174532924f);
  struct V {
    float x, y, u, v;
  };
  // The corner's centre is the radius in from both edges, (50 - 10, 20 - 10) = (40, 10), and the
  // rim is sampled at 0, 45 and 90 degrees. The texture coordinates are the position within the
  // rectangle: (40 + 50) / 100 = 0.9 and (10 + 20) / 40 = 0.75.
  const V want[] = {{40, 10, 0.9f, 0.75f},
                    {50, 10, 1, 0.75f},
                    {40 + 10 * c45, 10 + 10 * s45, 0.9f + 0.1f * c45, 0.75f + 0.25f * s45},
                    {40, 20, 0.9f, 1}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const UIVertex& v = m.vertices[20 + i];
    EXPECT_NEAR(v.position.x, want[i].x, 1e-4);
    EXPECT_NEAR(v.position.y, want[i].y, 1e-4);
    EXPECT_NEAR(v.uv0.x, want[i].u, 1e-5);
    EXPECT_NEAR(v.uv0.y, want[i].v, 1e-5);
  }
  // The fan's triangles go round its centre.
  EXPECT_EQ(std::vector<int>(m.indices.begin() + 30, m.indices.begin() + 36),
            (std::vector<int>{20, 21, 22, 20, 22, 23}));
  // Every vertex: the base vertex, the graphic's colour, uv0 spanning the whole rectangle.
  for (const UIVertex& v : m.vertices) {
    EXPECT_EQ(v.normal, Vector3(0, 0, 1));
    EXPECT_EQ(v.tangent, Vector4(1, 0, 0, -1));
    // 0.5 and 0.25 of 255 are 127.5 and 63.75, rounded to 128 and 64.
    EXPECT_EQ(v.color, (Color32{255, 128, 64, 255}));
    EXPECT_NEAR(v.uv0.x, (v.position.x + 50) / 100, 1e-5);
    EXPECT_NEAR(v.uv0.y, (v.position.y + 20) / 40, 1e-5);
    EXPECT_EQ(v.uv1, Vector4(0));
  }
}

TEST_F(ToolkitUiTest, RoundRectClampsTheRadiusAndDegenerates) {
  auto canvas = MakeCanvas();
  auto go = AddElement(canvas->gameObject(), "Panel");
  RT(*go).SetSizeDelta({100, 40});
  auto rr = go->AddComponent<RoundRect>();
  rr->Round = 50; // clamped to 20: half circles at the ends
  rr->SetVerticesDirty();
  const UIMesh& m = rr->mesh();
  // Vertices 4 to 7 are the second quad; its lower and upper rows meet, because 40 - 2 * 20 leaves
  // no height.
  EXPECT_EQ(m.vertices[4].position.y, m.vertices[6].position.y); // left strip: zero height
  EXPECT_FLOAT_EQ(m.vertices[20 + 1].position.x, 50);            // upper-right rim starts at the edge
  EXPECT_FLOAT_EQ(m.vertices[20].position.x, 30);

  rr->Round = 0; // the centre quad covers everything
  rr->SetVerticesDirty();
  const UIMesh& z = rr->mesh();
  // Vertices 8 to 11 are the third quad, the centre one; 8 is its lower-left and 11 its
  // upper-right corner.
  EXPECT_EQ(z.vertices[8].position, Vector3(-50, -20, 0));
  EXPECT_EQ(z.vertices[11].position, Vector3(50, 20, 0));
  EXPECT_EQ(z.vertices[8].uv0, Vector4(0, 0, 0, 0));
  EXPECT_EQ(z.vertices[11].uv0, Vector4(1, 1, 0, 0));

  rr->Round = -5;     // no negative radius
  rr->SplitCount = 0; // drawn as one triangle per corner
  rr->SetVerticesDirty();
  // Counted as a split of 1: 20 + 4 * 3 = 32.
  EXPECT_EQ(rr->mesh().vertices.size(), 32u);
  RT(*go).SetSizeDelta({0, 40}); // nothing to draw
  // No SetVerticesDirty here: the change of size has to rebuild the mesh by itself.
  EXPECT_EQ(rr->mesh().vertices.size(), 0u);

  // Texture: the plain white one until one is set.
  EXPECT_EQ(rr->mainTexture()->GetPixel32(0, 0), (Color32{255, 255, 255, 255}));
  auto tex = Texture2D::CreateSolid(4, 4, Color32{9, 9, 9, 255});
  rr->ClearMaterialDirty();
  rr->SetMainTexture(tex);
  EXPECT_TRUE(rr->materialDirty());
  EXPECT_TRUE(rr->mainTexture().Is(tex.Get()));

  auto nd = AddElement(canvas->gameObject(), "Hit")->AddComponent<NoDrawCanvasRenderer>();
  nd->SetColor({1, 0, 0, 1});
  EXPECT_TRUE(nd->mesh().vertices.empty());
  EXPECT_TRUE(nd->mesh().indices.empty());
}

// ---- Multi-graphic button ----

TEST_F(ToolkitUiTest, MultiGraphicButtonFadesEveryListedGraphicToTheStateColour) {
  auto canvas = MakeCanvas();
  auto go = AddElement(canvas->gameObject(), "Button");
  RT(*go).SetSizeDelta({100, 50});
  auto own = go->AddComponent<Image>();
  auto a = AddElement(*go, "A")->AddComponent<Image>();
  auto b = AddElement(*go, "B")->AddComponent<RoundRect>();
  auto button = go->AddComponent<ButtonMultiGraphic>();
  auto targets = go->GetComponent<MultiTargetGraphics>();
  ASSERT_TRUE(targets.isAlive()); // came with the button
  targets->_TargetGraphics = {a, b};
  button->colors.pressedColor = {0.2f, 0.4f, 0.6f, 0.8f};
  button->colors.disabledColor = {0.1f, 0.1f, 0.1f, 0.5f};
  button->colors.colorMultiplier = 2; // not applied
  button->colors.fadeDuration = 0.5f;
  // A tint unlike the pressed and disabled colours set above, so a stray write to the button's own
  // image would show.
  own->SetTint({0.3f, 0.3f, 0.3f, 1});

  PointerEventData e;
  button->OnPointerEnter(e);
  // Forty frames are more than the 30 that a fade of half a second takes, so the highlighted
  // colour is reached before the press.
  Step(40);
  button->OnPointerDown(e);
  Step(15); // a quarter second: half way
  // Half way, the tint is the mean of the highlighted and pressed colours; the tolerance allows
  // for about a frame's progress to either side.
  EXPECT_NEAR(a->tint().r, (button->colors.highlightedColor.r + 0.2f) / 2, 0.03f);
  Step(30);
  for (Graphic* g : {static_cast<Graphic*>(a.Get()), static_cast<Graphic*>(b.Get())})
    EXPECT_EQ(g->tint(), button->colors.pressedColor);
  EXPECT_EQ(own->tint(), Color(0.3f, 0.3f, 0.3f, 1)); // not listed: untouched

  button->SetInteractable(false);
  Step(40);
  EXPECT_EQ(a->tint(), button->colors.disabledColor);
  EXPECT_EQ(b->tint(), button->colors.disabledColor);

  // Instant transitions (enabling) set the colour at once; an empty list does nothing.
  button->SetInteractable(true);
  button->SetEnabled(false);
  button->SetEnabled(true);
  // No frame has run since the button was enabled, so the colour was set without a fade.
  EXPECT_EQ(a->tint(), button->colors.normalColor);
  targets->_TargetGraphics.clear();
  button->OnPointerDown(e);
  Step(40);
  EXPECT_EQ(a->tint(), button->colors.normalColor);
}

// ---- Small value helpers ----

struct Named : IHasID<int> {
  int id;
  std::string name;
  Named(int i, std::string n) : id(i), name(std::move(n)) {}
  int ID() const override { return id; }
};

TEST(ValueHelpers, FloatVectorAndRangeHelpers) {
  EXPECT_TRUE(FloatExtension::Same(1, 1));
  // nextafter gives the nearest float above 1, so Same allows no slack at that scale, though it
  // takes 0 and the smallest positive float as equal below.
  EXPECT_FALSE(FloatExtension::Same(1, std::nextafter(1.0f, 2.0f)));
  EXPECT_FALSE(FloatExtension::Same(NAN, NAN));
  EXPECT_TRUE(FloatExtension::Same(0, 1.401298e-45f));
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while -1.5 and -2.5 both give
  // -2.
  const std::pair<Vector2, Vector2Int> rounding[] = {
      {{2.5f, -0.5f}, {2, 0}}, {{3.5f, 1.49f}, {4, 1}}, {{0.5f, 1.5f}, {0, 2}}, {{-2.5f, -1.5f}, {-2, -2}}};
  for (auto& [in, want] : rounding) EXPECT_EQ(Vector2Extension::ToVector2Int(in), want);
  EXPECT_EQ(Vector2Extension::Cross({1, 0}, {0, 1}), 1);
  EXPECT_EQ(Vector2Extension::Cross({0, 1}, {1, 0}), -1);
  EXPECT_EQ(Vector2IntExtension::ToVector2({3, -4}), Vector2(3, -4));
  EXPECT_EQ(Vector3Extension::Multiple({1, 2, 3}, {4, 5, 6}), Vector3(4, 10, 18));
  EXPECT_EQ(Vector2Util::half(), Vector2(0.5f, 0.5f));
  RangeFloat fixed(3, 3);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(fixed.RandomValue(), 3);
  RangeFloat r(1, 2);
  for (int i = 0; i < 50; ++i) {
    float v = r.RandomValue();
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 2);
  }
  // The marker reads as the registry's non-editable flag.
  EXPECT_EQ(static_cast<FieldFlags>(NonEditableAttribute{}), FieldFlags::NonEditable);
}

TEST(ValueHelpers, RangeFloatIsClosedEvenForADrawOfExactlyOne) {
  // A draw of exactly 1 (the first draw after this seed) lands on Max, not one float step past it.
  Random::InitState(2168589);
  // Guards the premise: if the generator changed, this seed would no longer begin with 1 and the
  // loop below would prove nothing.
  ASSERT_EQ(Random::value(), 1.0f);
  // The range is tried in both directions, since Min may be greater than Max; the result must
  // equal Max exactly, without a rounding error from adding the span to Min.
  for (RangeFloat closed : {RangeFloat(-1.1f, 0.3f), RangeFloat(0.3f, -1.1f)}) {
    // Seeded again, because the draw above used up the first value.
    Random::InitState(2168589);
    EXPECT_EQ(closed.RandomValue(), closed.Max);
  }
}

// A tuning component with a float range and a field the scene tools must not edit.
class Spawner : public Component {
public:
  RangeFloat Delay;
  int Seen = 0;
};

TEST_F(ToolkitUiTest, RangeFloatAndNonEditableFieldsInFiles) {
  TypeRegistry::Get()
      .Add<Spawner>("Spawner")
      .Field("Delay", &Spawner::Delay)
      .Field("Seen", &Spawner::Seen, NonEditableAttribute{});
  EXPECT_EQ(TypeRegistry::Get().Find("Spawner")->FindField("Seen")->flags, FieldFlags::NonEditable);
  // The range may be written as an object with Min and Max or as an array, where the test's [3, 3]
  // gives a fixed value.
  LoadScene("range",
            R"({"objects": [{"name": "S", "components": [{"type": "Spawner", "Delay": {"Min": 1.5, "Max": 2}}]},
                                      {"name": "T", "components": [{"type": "Spawner", "Delay": [3, 3]}]}]})");
  auto s = FindGameObject("S")->GetComponent<Spawner>();
  EXPECT_FLOAT_EQ(s->Delay.Min, 1.5f);
  EXPECT_FLOAT_EQ(s->Delay.Max, 2);
  EXPECT_EQ(FindGameObject("T")->GetComponent<Spawner>()->Delay.RandomValue(), 3);
  // AddScene merely stores the text; the unknown key is reported when the scene is loaded.
  AddScene("bad", R"({"objects": [{"name": "S", "components": [{"type": "Spawner", "Delay": {"Low": 1}}]}]})");
  EXPECT_THROW(SceneManager::LoadScene("bad"), DataError);
}

TEST(ValueHelpers, IdentifierListsAndTheirCaches) {
  Named a(1, "a"), b(2, "b"), dup(1, "dup");
  std::vector<Named*> list{&a, &b};
  auto dict = HasIDExtension::ToDictionary<int>(list);
  EXPECT_EQ(dict.at(2)->name, "b");
  EXPECT_TRUE(HasIDExtension::ToDictionary<int>(std::vector<Named*>{}).empty());
  std::vector<Named*> withDup{&a, &dup};
  // Two entries with ID 1 are an error; neither silently replaces the other.
  EXPECT_THROW(HasIDExtension::ToDictionary<int>(withDup), DuplicateKeyError);

  // An empty optional means not built yet; once filled it is returned as it is, so the caller has
  // to reset it after changing the list.
  std::optional<std::vector<int>> ids;
  EXPECT_EQ(HasIDExtension::ToIDList<int>(list, ids), (std::vector<int>{1, 2}));
  Named c(3, "c");
  list.push_back(&c);
  EXPECT_EQ(HasIDExtension::ToIDList<int>(list, ids), (std::vector<int>{1, 2})); // cached
  std::optional<std::map<int, Named*>> cached;
  EXPECT_EQ(HasIDExtension::ToDictionary<int>(list, cached).size(), 3u);
  list.pop_back();
  // Still 3 after the removal, as the cached map is not compared with the list.
  EXPECT_EQ(HasIDExtension::ToDictionary<int>(list, cached).size(), 3u);
  std::optional<std::vector<const IHasID<int>*>> seen;
  EXPECT_EQ(HasIDExtension::ToIHasIDList<int>(list, seen).at(1)->ID(), 2);
}

} // namespace
