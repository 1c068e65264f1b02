// The button that tints several graphics.
#include <gtest/gtest.h>

#include "engine/input/EventSystem.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiTypes.hpp"
#include "tests/toolkit/ToolkitUiFixture.hpp"
#include "toolkit/ButtonMultiGraphic.hpp"
#include "toolkit/RoundRect.hpp"

using namespace eng;
using namespace Quorvel;
using toolkit_tests::ToolkitUiTest;

namespace {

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
  own->SetTint({0.3f, 0.3f, 0.3f, 1});

  PointerEventData e;
  button->OnPointerEnter(e);
  // At 60 frames a second, 40 frames last about 0.67 s, longer than the 0.5 s fade, so the
  // highlighted colour is fully reached before the press starts a new fade from it.
  Step(40);
  button->OnPointerDown(e);
  Step(15); // a quarter second: half way
  EXPECT_NEAR(a->tint().r, (button->colors.highlightedColor.r + 0.2f) / 2, 0.03f);
  Step(30);
  // With the multiplier of 2 applied, red would be 0.4 here and not 0.2, so exact equality shows
  // it is ignored.
  for (Graphic* g : {static_cast<Graphic*>(a.Get()), static_cast<Graphic*>(b.Get())})
    EXPECT_EQ(g->tint(), button->colors.pressedColor);
  EXPECT_EQ(own->tint(), Color(0.3f, 0.3f, 0.3f, 1)); // not listed: untouched

  // The pointer is still pressed at this point, so the disabled colour has to win over the pressed
  // one.
  button->SetInteractable(false);
  Step(40);
  EXPECT_EQ(a->tint(), button->colors.disabledColor);
  EXPECT_EQ(b->tint(), button->colors.disabledColor);

  // Instant transitions (enabling) set the colour at once; an empty list does nothing.
  button->SetInteractable(true);
  // No frame is stepped between here and the check, so a fade could not have produced the colour.
  // It is the normal colour although no pointer exit was sent.
  button->SetEnabled(false);
  button->SetEnabled(true);
  EXPECT_EQ(a->tint(), button->colors.normalColor);
  targets->_TargetGraphics.clear();
  button->OnPointerDown(e);
  // This is longer than a whole fade, so a transition still reaching the former targets would show
  // in the tint.
  Step(40);
  EXPECT_EQ(a->tint(), button->colors.normalColor);
}

} // namespace
