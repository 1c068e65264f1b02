#pragma once
// The placement of a user-interface element: an anchored rectangle inside its parent's rectangle.
//
//   anchorMin, anchorMax  fractions (0..1) of the parent's rectangle; equal on an axis: a fixed size
//   anchoredPosition      the pivot relative to the anchor reference point (canvas units)
//   sizeDelta             the element's size minus the span between its anchors
//   pivot                 the point (fractions of the element's own size) it is placed and turned by
//   offsetMin, offsetMax  the lower-left / upper-right corners relative to their anchors
//   rect                  the rectangle in local units, relative to the pivot
//
// The transform's local x and y follow from these values and the parent's rectangle; a parent that
// changes size moves and resizes its children. Whenever the rectangle's size changes, every
// component of the object hears OnRectDimensionsChanged.
#include "engine/core/Math.hpp"
#include "engine/core/Transform.hpp"

namespace eng {

class RectTransform : public Transform {
public:
  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 anchoredPosition() const;
  Vector2 sizeDelta() const { return sizeDelta_; }
  Vector2 pivot() const { return pivot_; }
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  Rect rect() const;

  void SetAnchorMin(Vector2 v);
  void SetAnchorMax(Vector2 v);
  void SetAnchoredPosition(Vector2 v);
  void SetSizeDelta(Vector2 v);
  void SetPivot(Vector2 v);
  // Keep the opposite corner where it is.
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);
  // Both anchors at once (one layout pass instead of two).
  void SetAnchors(Vector2 min, Vector2 max);

  // The parent's rectangle (a plain parent, or none, counts as a zero rectangle at its origin).
  Rect parentRect() const;
  // The four corners in world space: lower-left, upper-left, upper-right, lower-right.
  void GetWorldCorners(Vector3 out[4]) const;
  // Grows whenever the rectangle's size or position in its parent changes.
  uint32_t rectVersion() const { return rectVersion_; }

protected:
  void OnTransformParentChanged() override;

private:
  friend class RectTransformAccess;
  void Apply();
  void SyncFromLocal() const;
  Vector2 AnchorReference(const Rect& parent) const;

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  mutable Vector2 anchoredPosition_{0, 0};
  Vector2 sizeDelta_{100, 100};
  Vector2 pivot_{0.5f, 0.5f};
  // The local x, y this transform last wrote: a different value means someone moved it through
  // the plain transform, and the anchored position follows that move.
  mutable Vector2 written_{0, 0};
  mutable bool synced_ = false;
  Vector2 lastPosition_{0, 0};
  Rect lastRect_{};
  uint32_t rectVersion_ = 0;
};

} // namespace eng
