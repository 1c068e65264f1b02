// Safe-area fitting of user-interface elements.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Screen.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/DeviceProfiles.hpp"
#include "engine/ui/Layout.hpp"
#include "engine/ui/RectTransform.hpp"
#include "tests/toolkit/ToolkitUiFixture.hpp"
#include "toolkit/RectTransformExtension.hpp"
#include "toolkit/SafeArea.hpp"
#include "toolkit/ScreenUtil.hpp"

using namespace eng;
using namespace Quorvel;
using RTE = Quorvel::RectTransformExtension;
using toolkit_tests::ToolkitUiTest;

namespace {

TEST_F(ToolkitUiTest, SafeAreaViewFitsAnchorsOnEnabledAxesOnly) {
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
    RTE::SetHeight(rt, c.read == RTE::Height ? c.base : 0);
    RTE::SetWidth(rt, c.read == RTE::Width ? c.base : 0);
    RTE::SetY(rt, c.read == RTE::Y ? c.base : 0);
    auto add = go->AddComponent<SafeAreaAdd>(); // created at once: applies
    add->Elements = c.elements;
    add->PrevScreenSize = {0, 0};
    add->ApplySafeArea();
    EXPECT_FLOAT_EQ(c.read(rt), c.want);
    // Unchanged inputs: nothing more happens, and edits by others survive.
    Vector2 omin = rt.offsetMin(), omax = rt.offsetMax();
    add->ApplySafeArea();
    EXPECT_EQ(rt.offsetMin(), omin);
    EXPECT_EQ(rt.offsetMax(), omax);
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
    EXPECT_NEAR(fitted->GetComponent<SafeAreaAdd>()->Elements[0].PrevValue, fy * ScreenUtil::SafeAreaTop(), 1e-4);
  }
}

// The root canvas changes under the element without the element moving: a canvas comes to an
// ancestor, is disabled, comes back and is destroyed. Each time the element fits to the canvas
// that is the root then.
TEST_F(ToolkitUiTest, SafeAreaAddFollowsTheRootCanvasWhenACanvasAboveComesOrGoes) {
  auto outer = GameObject::Create("Outer");
  outer->AddComponent<RectTransform>();
  auto inner = MakeCanvas("Inner"); // 500 x 1000 canvas units
  inner->transform().SetParent(&outer->transform(), false);
  auto go = AddElement(inner->gameObject(), "E");
  auto add = go->AddComponent<SafeAreaAdd>();
  add->Elements = {{SafeAreaAdd::Position::Top, SafeAreaAdd::Operate::Add, SafeAreaAdd::Area::Top, 0}};
  add->PrevScreenSize = {0, 0};
  const float baseTop = RTE::Top(RT(*go));
  auto topFor = [&](const Canvas& root) { // a 75 px notch in the root's canvas units
    return baseTop + 75 * root.rectTransform().sizeDelta().y / static_cast<float>(Screen::height());
  };
  Step(2);
  ASSERT_FLOAT_EQ(RTE::Top(RT(*go)), baseTop + 37.5f);

  Ref<Canvas> added = outer->AddComponent<Canvas>();
  auto scaler = outer->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {250, 500};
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
  EXPECT_EQ(pad->Elements[2].PrevValue, -38);
  EXPECT_EQ(group->padding.right, 2);
  pad->ApplySafeArea();
  EXPECT_EQ(group->padding.top, 41);

  // A different notch: the old amount comes off before the new one goes on (12.5 gives 12).
  Screen::SetSafeArea({0, 50, 1000, 1925});
  pad->ApplySafeArea();
  EXPECT_EQ(group->padding.top, 3 + 12);
  EXPECT_EQ(group->padding.left, 1 - 12);
}

TEST_F(ToolkitUiTest, FittingWithoutCanvasOrLayoutGroupReportsOnceAndChangesNothing) {
  auto lonely = GameObject::Create("Lonely");
  lonely->AddComponent<RectTransform>();
  auto add = lonely->AddComponent<SafeAreaAdd>();
  add->Elements = {{SafeAreaAdd::Position::Top, SafeAreaAdd::Operate::Add, SafeAreaAdd::Area::Top, 0}};
  const float baseTop = RTE::Top(RT(*lonely));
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

} // namespace
