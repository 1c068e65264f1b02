#pragma once
// Safe-area fitting of user-interface elements: anchors fitted once (SafeAreaView), edges and
// sizes shifted by the insets in canvas units (SafeAreaAdd), and layout paddings shifted by the
// insets in whole canvas units (SafeAreaAddPadding). The last two undo their own previous amount
// before they apply a new one, and apply only when the screen size, the safe area or the canvas
// size changed.
#include <cstdint>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Registry.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Layout.hpp"
#include "engine/ui/RectTransform.hpp"

namespace Quorvel {

class SafeAreaView : public eng::Component {
public:
  bool EnableX = true;
  bool EnableY = true;

  // Sets the anchors to the safe area along the enabled axes.
  void ApplySafeArea();
  // Screen height minus the safe area's height: the top and bottom margins together, pixels.
  static float BottomSize();

protected:
  void OnCreate() override { ApplySafeArea(); }

private:
  eng::Ref<eng::RectTransform> _RectTransform;
};

class SafeAreaAdd : public eng::Component {
public:
  enum class Position : int32_t { X = 0, Y = 1, Width = 2, Height = 3, Left = 4, Right = 5, Bottom = 6, Top = 7 };
  enum class Operate : int32_t { Add = 0, Sub = 1 };
  enum class Area : int32_t { Left = 0, Right = 1, Bottom = 2, Top = 3 };
  struct Element {
    SafeAreaAdd::Position Position = SafeAreaAdd::Position::X;
    SafeAreaAdd::Operate Operate = SafeAreaAdd::Operate::Add;
    SafeAreaAdd::Area Area = SafeAreaAdd::Area::Left;
    float PrevValue = 0; // the signed amount this record added last time
  };

private:
  // What the per-frame check reads, together in one cache line.
  alignas(64) eng::Ref<eng::Canvas> _Canvas;
  eng::Ref<eng::RectTransform> _CanvasRectTransform;

public:
  eng::Rect PrevSafeArea{0, 0, 0, 0};
  eng::Vector2Int PrevScreenSize{0, 0};
  eng::Vector2 PrevCanvasSize{0, 0};
  std::vector<Element> Elements;

  // Re-fits the element when the screen, the safe area or the canvas size changed.
  void ApplySafeArea();

protected:
  void OnCreate() override { ApplySafeArea(); }
  void OnFrame() override { ApplySafeArea(); }
  // The cached root canvas is looked up again after a move or a canvas change above.
  void OnTransformParentChanged() override { _Canvas = {}; }
  void OnCanvasHierarchyChanged() override { _Canvas = {}; }
  // Changes above while inactive went untold.
  void OnEnable() override { _Canvas = {}; }

private:
  eng::Ref<eng::RectTransform> _RectTransform;
  bool reportedNoCanvas_ = false;
};

class SafeAreaAddPadding : public eng::Component {
public:
  enum class Position : int32_t { Left = 0, Right = 1, Bottom = 2, Top = 3 };
  using Operate = SafeAreaAdd::Operate;
  using Area = SafeAreaAdd::Area;
  struct Element {
    SafeAreaAddPadding::Position Position = SafeAreaAddPadding::Position::Left;
    SafeAreaAdd::Operate Operate = SafeAreaAdd::Operate::Add;
    SafeAreaAdd::Area Area = SafeAreaAdd::Area::Left;
    int32_t PrevValue = 0; // the rounded amount this record added last time
  };

  std::vector<Element> Elements;
  eng::Rect PrevSafeArea{0, 0, 0, 0};
  eng::Vector2Int PrevScreenSize{0, 0};
  eng::Vector2 PrevCanvasSize{0, 0};

  void ApplySafeArea();

protected:
  void OnCreate() override { ApplySafeArea(); }
  void OnFrame() override { ApplySafeArea(); }
  void OnTransformParentChanged() override { _Canvas = {}; }
  void OnCanvasHierarchyChanged() override { _Canvas = {}; }
  void OnEnable() override { _Canvas = {}; }

private:
  eng::Ref<eng::LayoutGroup> _LayoutGroup;
  eng::Ref<eng::RectTransform> _RectTransform;
  eng::Ref<eng::Canvas> _Canvas;
  eng::Ref<eng::RectTransform> _CanvasRectTransform;
  bool reported_ = false;        // no rect transform or no canvas
  bool reportedNoGroup_ = false; // apart: finding the canvas again must not repeat this one
};

void RegisterSafeAreaTypes();

} // namespace Quorvel

namespace eng {
// {"Position": "Top", "Operate": "Add", "Area": "Top", "PrevValue": 0}; missing keys keep their defaults.
template <typename E>
struct SafeAreaElementCodec {
  static void Read(const Json& j, E& v, LoadContext& ctx) {
    if (!j.isObject()) detail::FieldTypeError(ctx, "{\"Position\", \"Operate\", \"Area\"}", j);
    std::string base = ctx.where;
    for (auto& [k, x] : j.items()) {
      ctx.where = base + "." + k;
      if (k == "Position")
        FieldCodec<decltype(v.Position)>::Read(x, v.Position, ctx);
      else if (k == "Operate")
        FieldCodec<decltype(v.Operate)>::Read(x, v.Operate, ctx);
      else if (k == "Area")
        FieldCodec<decltype(v.Area)>::Read(x, v.Area, ctx);
      else if (k == "PrevValue")
        FieldCodec<decltype(v.PrevValue)>::Read(x, v.PrevValue, ctx);
      else
        throw DataError(base + ": unknown key '" + k + "'");
    }
    ctx.where = base;
  }
  static void Copy(const E& s, E& d, const CloneMap&) { d = s; }
};
template <>
struct FieldCodec<Quorvel::SafeAreaAdd::Element> : SafeAreaElementCodec<Quorvel::SafeAreaAdd::Element> {};
template <>
struct FieldCodec<Quorvel::SafeAreaAddPadding::Element> : SafeAreaElementCodec<Quorvel::SafeAreaAddPadding::Element> {};
} // namespace eng
