#pragma once
// Layout groups: place the active child rectangles of their object in a column or a row, inside
// a padding. The layout runs once per frame (before pointer events and after the late step); a
// group whose inputs did not change moves nothing.
#include <cstdint>

#include "engine/core/Component.hpp"
#include "engine/core/Registry.hpp"

namespace eng {

class RectTransform;

// Inner margins in canvas units.
struct RectOffset {
  int32_t left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
  friend bool operator==(const RectOffset&, const RectOffset&) = default;
};

// Where the block of children sits inside the padded rectangle.
enum class TextAnchor : int32_t {
  UpperLeft = 0,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class LayoutGroup : public Component {
public:
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  float spacing = 0;
  // Controlled sizes: the cross axis fills the padded rectangle; the main axis shares it equally.
  bool childControlWidth = false;
  bool childControlHeight = false;

  RectTransform& rectTransform() const;
  // Places the children now.
  void SetLayout();

protected:
  virtual bool vertical() const = 0;
  void OnEnable() override;
  void OnDisable() override;
};

class VerticalLayoutGroup : public LayoutGroup {
protected:
  bool vertical() const override { return true; }
};
class HorizontalLayoutGroup : public LayoutGroup {
protected:
  bool vertical() const override { return false; }
};

// {"left": 0, "right": 0, "top": 0, "bottom": 0} (missing edges are 0) or [left, right, top, bottom].
template <>
struct FieldCodec<RectOffset> {
  static void Read(const Json& j, RectOffset& v, LoadContext& ctx) {
    auto edge = [&](const Json& e) {
      if (!e.isNumberInteger()) detail::FieldTypeError(ctx, "integer padding", e);
      return e.get<int32_t>();
    };
    if (j.isArray() && j.size() == 4) {
      v = {edge(j[0]), edge(j[1]), edge(j[2]), edge(j[3])};
      return;
    }
    if (!j.isObject()) detail::FieldTypeError(ctx, "{\"left\", \"right\", \"top\", \"bottom\"} or [l, r, t, b]", j);
    v = {};
    for (auto& [k, e] : j.items()) {
      if (k == "left")
        v.left = edge(e);
      else if (k == "right")
        v.right = edge(e);
      else if (k == "top")
        v.top = edge(e);
      else if (k == "bottom")
        v.bottom = edge(e);
      else
        throw DataError(ctx.where + ": unknown padding edge '" + k + "'");
    }
  }
  static void Copy(const RectOffset& s, RectOffset& d, const CloneMap&) { d = s; }
};

} // namespace eng
