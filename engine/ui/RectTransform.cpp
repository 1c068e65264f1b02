/*
 * Converts between anchored values and the plain local position of a rectangle, and passes size
 * changes down the tree. Sizes are computed on request from the parent's rectangle, while
 * positions are written into the transform by Apply. Because the local position can also be
 * changed directly, setters first call SyncTree, which turns such moves into anchored positions,
 * then store the new value and call Apply. Changing a value before syncing would measure those
 * moves against the wrong reference point.
 */
#include "engine/ui/RectTransform.hpp"

#include <functional>

#include "engine/core/GameObject.hpp"

namespace eng {

namespace {
RectTransform* AsRect(Transform* t) { return dynamic_cast<RectTransform*>(t); }
} // namespace

// Lets the canvas and layout code reach the layout pass without widening the public face.
class RectTransformAccess {
public:
  static void Apply(RectTransform& r) { r.Apply(); }
  static void SyncTree(RectTransform& r) {
    r.SyncFromLocal();
    // The walk stops at a plain transform; rectangles below one measure against a zero parent
    // rectangle and do not depend on this one.
    for (Transform* k : r.children())
      if (RectTransform* kr = AsRect(k)) SyncTree(*kr);
  }
};

Rect RectTransform::parentRect() const {
  if (RectTransform* p = AsRect(parent())) return p->rect();
  return {};
}

Vector2 RectTransform::AnchorReference(const Rect& parent) const {
  // The reference lies between the anchors at the pivot's fraction: anchors 0 and 1 with pivot 0.5
  // give the parent's middle.
  Vector2 a = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
  return parent.position() + parent.size() * a;
}

Rect RectTransform::rect() const {
  // A parent 200 wide, anchors 0 and 1 and a size delta of -20 give width 180; with a central
  // pivot x starts at -90.
  Vector2 size = parentRect().size() * (anchorMax_ - anchorMin_) + sizeDelta_;
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

void RectTransform::SyncFromLocal() const {
  Vector3 lp = localPosition();
  // An x and y equal to the last written ones mean nobody moved the element, so the stored
  // anchored position still holds.
  if (synced_ && lp.x == written_.x && lp.y == written_.y) return;
  anchoredPosition_ = Vector2(lp.x, lp.y) - AnchorReference(parentRect());
  written_ = {lp.x, lp.y};
  synced_ = true;
}

Vector2 RectTransform::anchoredPosition() const {
  SyncFromLocal();
  return anchoredPosition_;
}
Vector2 RectTransform::offsetMin() const { return anchoredPosition() - sizeDelta_ * pivot_; }
Vector2 RectTransform::offsetMax() const { return anchoredPosition() + sizeDelta_ * (Vector2(1) - pivot_); }

// Every setter first settles the anchored positions of the subtree (someone may have moved an
// element through the plain transform), then changes its values and lays the subtree out again.
#define RT_BEGIN() RectTransformAccess::SyncTree(*this)

void RectTransform::SetAnchorMin(Vector2 v) {
  if (v == anchorMin_) return;
  RT_BEGIN();
  anchorMin_ = v;
  Apply();
}
void RectTransform::SetAnchorMax(Vector2 v) {
  if (v == anchorMax_) return;
  RT_BEGIN();
  anchorMax_ = v;
  Apply();
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  if (min == anchorMin_ && max == anchorMax_) return;
  RT_BEGIN();
  anchorMin_ = min;
  anchorMax_ = max;
  Apply();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
  // Synced before the comparison, because the stored position may be out of date after a direct
  // move.
  RT_BEGIN();
  if (v == anchoredPosition_) return;
  anchoredPosition_ = v;
  Apply();
}
void RectTransform::SetSizeDelta(Vector2 v) {
  if (v == sizeDelta_) return;
  RT_BEGIN();
  sizeDelta_ = v;
  Apply();
}
void RectTransform::SetPivot(Vector2 v) {
  if (v == pivot_) return;
  RT_BEGIN();
  pivot_ = v;
  Apply();
}
void RectTransform::SetOffsetMin(Vector2 v) {
  RT_BEGIN();
  Vector2 offset = v - (anchoredPosition_ - sizeDelta_ * pivot_);
  if (offset == Vector2(0)) return;
  // Moving the lower-left corner by 10 with pivot 0.5 shrinks the size by 10 and shifts the pivot
  // by 5, which leaves the upper-right corner in place.
  sizeDelta_ -= offset;
  anchoredPosition_ += offset * (Vector2(1) - pivot_);
  Apply();
}
void RectTransform::SetOffsetMax(Vector2 v) {
  RT_BEGIN();
  Vector2 offset = v - (anchoredPosition_ + sizeDelta_ * (Vector2(1) - pivot_));
  if (offset == Vector2(0)) return;
  sizeDelta_ += offset;
  anchoredPosition_ += offset * pivot_;
  Apply();
}
#undef RT_BEGIN

void RectTransform::Apply() {
  Rect pr = parentRect();
  Vector2 np = AnchorReference(pr) + anchoredPosition_;
  Vector3 lp = localPosition();
  // Noting the value as written keeps the next SyncFromLocal from taking this write for an outside
  // move.
  written_ = np;
  synced_ = true;
  if (lp.x != np.x || lp.y != np.y) SetLocalPosition({np.x, np.y, lp.z});
  Rect r = rect();
  bool moved = np != lastPosition_;
  bool resized = r.size() != lastRect_.size();
  bool reshaped = !(r == lastRect_);
  // Stored before children and components are called, so a nested Apply compares with the current
  // layout.
  lastPosition_ = np;
  lastRect_ = r;
  if (moved || reshaped) ++rectVersion_;
  // Children depend on this rectangle, not on where it sits, so a pure move needs no pass over
  // them.
  if (reshaped)
    for (Transform* k : children())
      if (RectTransform* kr = AsRect(k)) kr->Apply();
  // A pivot change alone reshapes the rectangle without resizing it, so components are not told.
  if (resized) {
    Ref<GameObject> go = gameObjectRef();
    GameObject* g = go.TryGet();
    // The index loop reads the count anew each time, since a callback may add components.
    if (g && g->activeInHierarchy())
      for (size_t i = 0; i < g->components().size(); ++i) ComponentCalls::RectDimensionsChanged(*g->components()[i]);
  }
}

void RectTransform::OnTransformParentChanged() {
  // The local position was kept (or carried over); the anchored position now follows from it
  // and the new parent's rectangle.
  synced_ = false;
  // Needs the cleared flag: an unchanged local position would otherwise keep the anchored position
  // measured in the old parent.
  SyncFromLocal();
  Apply();
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
  Rect r = rect();
  out[0] = TransformPoint({r.xMin(), r.yMin(), 0});
  out[1] = TransformPoint({r.xMin(), r.yMax(), 0});
  out[2] = TransformPoint({r.xMax(), r.yMax(), 0});
  out[3] = TransformPoint({r.xMax(), r.yMin(), 0});
}

} // namespace eng
