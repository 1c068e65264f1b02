/*
 * Arranges the active child rectangles of an object in one row or column. A first pass settles the
 * sizes and their total length, which the alignment needs, and a second pass walks a cursor along
 * the main axis and writes anchors, size and position to each child. The same code serves both
 * directions by indexing vectors with a main and a cross axis. Children with a plain transform are
 * ignored.
 */
#include "engine/ui/Layout.hpp"

#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiSystem.hpp"

namespace eng {

RectTransform& LayoutGroup::rectTransform() const {
  auto* r = dynamic_cast<RectTransform*>(&transform());
  if (!r) throw InvalidOperationError("layout group '" + name() + "' has no RectTransform");
  return *r;
}

void LayoutGroup::OnEnable() { UiSystem::Get().Add(*this); }
void LayoutGroup::OnDisable() {
  if (UiSystem* s = UiSystem::Find()) s->Remove(*this);
}

void LayoutGroup::SetLayout() {
  if (!isActiveAndEnabled()) return;
  RectTransform& self = rectTransform();
  std::vector<RectTransform*> kids;
  // Inactive children are left out altogether, so they take neither room nor a gap.
  for (Transform* k : self.children())
    if (auto* r = dynamic_cast<RectTransform*>(k); r && r->gameObject().activeInHierarchy()) kids.push_back(r);
  if (kids.empty()) return;

  const bool vert = vertical();
  const int main = vert ? 1 : 0, cross = vert ? 0 : 1;
  Vector2 size = self.rect().size();
  Vector2 inner(size.x - static_cast<float>(padding.horizontal()), size.y - static_cast<float>(padding.vertical()));
  const bool controlMain = vert ? childControlHeight : childControlWidth;
  const bool controlCross = vert ? childControlWidth : childControlHeight;
  const float gaps = spacing * static_cast<float>(kids.size() - 1);
  // With an inner length of 320, three children and spacing 10, each gets (320 - 20) / 3 = 100.
  // The total then fills the main axis, and alignment has no effect along it.
  const float shared = (inner[main] - gaps) / static_cast<float>(kids.size());

  // Sizes first, then the block's length along the main axis for the alignment.
  std::vector<Vector2> sizes;
  float total = gaps;
  for (RectTransform* k : kids) {
    Vector2 s = k->rect().size();
    if (controlMain) s[main] = shared;
    if (controlCross) s[cross] = inner[cross];
    sizes.push_back(s);
    total += s[main];
  }
  // The enum runs row by row, three to a row: MiddleRight is 5, so 5 % 3 = 2 gives 1 (right) and 5
  // / 3 = 1 gives 0.5 (middle).
  int a = static_cast<int>(childAlignment);
  float hFrac = (a % 3) * 0.5f; // 0 left, 0.5 centre, 1 right
  float vFrac = (a / 3) * 0.5f; // 0 upper, 0.5 middle, 1 lower

  // Positions measured from the padded rectangle's upper-left corner, x right and y down.
  float cursor = (inner[main] - total) * (vert ? vFrac : hFrac);
  for (size_t i = 0; i < kids.size(); ++i) {
    RectTransform& k = *kids[i];
    Vector2 s = sizes[i];
    Vector2 at;
    at[main] = cursor;
    at[cross] = (inner[cross] - s[cross]) * (vert ? hFrac : vFrac);
    cursor += s[main] + spacing;
    float x = static_cast<float>(padding.left) + at.x;
    float y = static_cast<float>(padding.top) + at.y;
    Vector2 pivot = k.pivot();
    k.SetAnchors({0, 1}, {0, 1});
    k.SetSizeDelta(s);
    // Local y points up, hence the minus signs, and the position is that of the pivot: a 100 x 40
    // child with a central pivot at x 10, y 20 goes to (60, -40).
    k.SetAnchoredPosition({x + pivot.x * s.x, -y - (1 - pivot.y) * s.y});
  }
}

} // namespace eng
