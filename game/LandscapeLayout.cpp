/*
 * Swaps five UI rectangles between the scene's own layout and a fixed wide one. OnLateFrame calls
 * Apply on its first run and when the screen flips between wide and tall; Apply first restores the
 * saved values and then, on a wide screen only, places the parts anew.
 */
#include "game/LandscapeLayout.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Screen.hpp"

using namespace eng;

void LandscapeLayout::Keep() {
  for (const Ref<RectTransform>& rt : {TopBar, SoundButton, SelectTitle, SelectBack, SelectGrid})
    if (rt.isAlive())
      kept_.push_back({rt, rt->anchorMin(), rt->anchorMax(), rt->pivot(), rt->anchoredPosition(), rt->sizeDelta(),
                       rt->localScale()});
}

// The anchor is the pivot too, so position runs from a corner of the parent to the same corner of
// the element.
void LandscapeLayout::Place(const Ref<RectTransform>& rt, Vector2 anchor, Vector2 position, Vector2 size, float scale) {
  if (!rt.isAlive()) return;
  rt->SetAnchors(anchor, anchor);
  rt->SetPivot(anchor);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(position);
  rt->SetLocalScale({scale, scale, 1});
}

void LandscapeLayout::Apply() {
  // Saved once, before the first change; a second Keep would record moved rectangles as the
  // scene's own.
  if (!applied_) Keep();
  applied_ = true;
  landscape_ = Screen::width() > Screen::height();
  for (const Kept& k : kept_) {
    if (!k.rect.isAlive()) continue;
    k.rect->SetAnchors(k.anchorMin, k.anchorMax);
    k.rect->SetPivot(k.pivot);
    k.rect->SetSizeDelta(k.size);
    k.rect->SetAnchoredPosition(k.position);
    k.rect->SetLocalScale(k.scale);
  }
  if (!landscape_) return;
  // Canvas units of the scene (a 1080 x 1920 reference): the buttons are 110 high, 60 from the top.
  if (TopBar.isAlive()) Place(TopBar, {0, 1}, {40, -195}, TopBar->sizeDelta(), TopBarScale);
  // The button above ends at 60 + 110 = 170, so 190 leaves a gap of 20.
  if (SoundButton.isAlive()) Place(SoundButton, {1, 1}, {-40, -190}, {260, 110}, 1);
  if (SelectTitle.isAlive()) Place(SelectTitle, {0, 1}, {60, -30}, {620, 130}, 1);
  if (SelectBack.isAlive()) Place(SelectBack, {1, 1}, {-60, -30}, SelectBack->sizeDelta(), 1);
  if (SelectGrid.isAlive()) {
    SelectGrid->SetOffsetMin({60, 40});
    SelectGrid->SetOffsetMax({-60, -190});
  }
}

void LandscapeLayout::OnLateFrame() {
  const uint32_t v = Screen::changeCount();
  if (applied_ && v == screenVersion_) return;
  screenVersion_ = v;
  // A resize from 1920 x 1080 to 1280 x 720 keeps the shape, so nothing is laid out again.
  if (applied_ && landscape_ == (Screen::width() > Screen::height())) return;
  Apply();
}
