/*
 * Describes the interface components to the type registry, giving each a name and the fields that
 * can be reached by name. Plain members are registered by pointer, while values that need a
 * setter's work or sit behind accessors go through a getter and setter pair. Enum names are
 * registered ahead of the components whose fields use them, and base components ahead of those
 * that inherit from them. ColorBlock gets its own codec because it is a nested object.
 */
#include "engine/ui/UiTypes.hpp"

#include "engine/core/Registry.hpp"
#include "engine/input/Camera.hpp"
#include "engine/render/Texture2D.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Layout.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"

namespace eng {

template <>
struct FieldCodec<ColorBlock> {
  // Only the keys present are written, so the rest keep the value `v` came with: {"FadeDuration":
  // 0.2} on a default block changes the fade and leaves the five tints alone. An unknown key
  // throws, so a misspelt one is not silently ignored.
  static void Read(const Json& j, ColorBlock& v, LoadContext& ctx) {
    if (!j.isObject()) detail::FieldTypeError(ctx, "colour block {\"NormalColor\", ...}", j);
    // Each key is appended to the path while its value is read, so an error can name the exact
    // field: a base of "Colors" becomes "Colors.PressedColor".
    std::string base = ctx.where;
    for (auto& [k, x] : j.items()) {
      ctx.where = base + "." + k;
      if (k == "NormalColor")
        v.normalColor = detail::ReadColor(x, ctx);
      else if (k == "HighlightedColor")
        v.highlightedColor = detail::ReadColor(x, ctx);
      else if (k == "PressedColor")
        v.pressedColor = detail::ReadColor(x, ctx);
      else if (k == "SelectedColor")
        v.selectedColor = detail::ReadColor(x, ctx);
      else if (k == "DisabledColor")
        v.disabledColor = detail::ReadColor(x, ctx);
      else if (k == "ColorMultiplier")
        v.colorMultiplier = detail::ReadFloat(x, ctx);
      else if (k == "FadeDuration")
        v.fadeDuration = detail::ReadFloat(x, ctx);
      else
        throw DataError(base + ": unknown colour block key '" + k + "'");
    }
    // Put back so that errors in later fields do not carry the last key read here.
    ctx.where = base;
  }
  // The block holds only colours and floats, with no references to remap, so plain assignment is a
  // full copy.
  static void Copy(const ColorBlock& s, ColorBlock& d, const CloneMap&) { d = s; }
};

void RegisterUiTypes() {
  EnumNames::Register<RenderMode>({{"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}, {"WorldSpace", 2}});
  EnumNames::Register<ScaleMode>({{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}});
  // These numbers must match the enumerators of SelectableTransition.
  EnumNames::Register<SelectableTransition>({{"None", 0}, {"ColorTint", 1}});
  // The values run row by row from the top, and Text::OnPopulateMesh relies on it, taking value %
  // 3 as the column and value / 3 as the row: LowerCenter is 7, so column 1, row 2. Reordering
  // them would misplace text.
  EnumNames::Register<TextAnchor>({{"UpperLeft", 0},
                                   {"UpperCenter", 1},
                                   {"UpperRight", 2},
                                   {"MiddleLeft", 3},
                                   {"MiddleCenter", 4},
                                   {"MiddleRight", 5},
                                   {"LowerLeft", 6},
                                   {"LowerCenter", 7},
                                   {"LowerRight", 8}});
  auto& reg = TypeRegistry::Get();
  using RT = RectTransform;
  // Every value here is written through its setter, never straight into a member.
  reg.Add<RT>("RectTransform")
      .Property<Vector2>(
          "AnchorMin", [](const RT& r) { return r.anchorMin(); }, [](RT& r, const Vector2& v) { r.SetAnchorMin(v); })
      .Property<Vector2>(
          "AnchorMax", [](const RT& r) { return r.anchorMax(); }, [](RT& r, const Vector2& v) { r.SetAnchorMax(v); })
      .Property<Vector2>(
          "Pivot", [](const RT& r) { return r.pivot(); }, [](RT& r, const Vector2& v) { r.SetPivot(v); })
      .Property<Vector2>(
          "SizeDelta", [](const RT& r) { return r.sizeDelta(); }, [](RT& r, const Vector2& v) { r.SetSizeDelta(v); })
      .Property<Vector2>(
          "AnchoredPosition", [](const RT& r) { return r.anchoredPosition(); },
          [](RT& r, const Vector2& v) { r.SetAnchoredPosition(v); })
      // Derived from the fields above; copying them again changes nothing.
      .Property<Vector2>(
          "OffsetMin", [](const RT& r) { return r.offsetMin(); }, [](RT& r, const Vector2& v) { r.SetOffsetMin(v); })
      .Property<Vector2>(
          "OffsetMax", [](const RT& r) { return r.offsetMax(); }, [](RT& r, const Vector2& v) { r.SetOffsetMax(v); });

  reg.Add<Canvas>("Canvas")
      .Field("RenderMode", &Canvas::renderMode)
      .Field("WorldCamera", &Canvas::worldCamera)
      .Field("PlaneDistance", &Canvas::planeDistance)
      .Field("SortingOrder", &Canvas::sortingOrder);
  reg.Add<CanvasScaler>("CanvasScaler")
      .Field("UiScaleMode", &CanvasScaler::uiScaleMode)
      .Field("ScaleFactor", &CanvasScaler::scaleFactor)
      .Field("ReferenceResolution", &CanvasScaler::referenceResolution)
      .Field("MatchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);

  reg.Add<Graphic>("Graphic")
      .Property<Color>(
          "Color", [](const Graphic& g) { return g.color(); }, [](Graphic& g, const Color& c) { g.SetColor(c); })
      .Field("RaycastTarget", &Graphic::raycastTarget);
  // Inherit takes the base's registered name, so the string must match the one passed to Add.
  // Image and Text build on this entry and so reach Graphic's fields through it.
  reg.Add<MaskableGraphic>("MaskableGraphic").Inherit("Graphic").Field("Maskable", &MaskableGraphic::maskable);
  reg.Add<Image>("Image").Inherit("MaskableGraphic").Field("Texture", &Image::texture_);
  // Text and FontSize use the setters because these mark the rendered texture stale; a FontSize of
  // 0 is also clamped to 1. Alignment only moves the quad, so the texture does not depend on it.
  reg.Add<Text>("Text")
      .Inherit("MaskableGraphic")
      .Property<std::string>(
          "Text", [](const Text& t) { return t.text(); }, [](Text& t, const std::string& s) { t.SetText(s); })
      .Property<int>(
          "FontSize", [](const Text& t) { return t.fontSize(); }, [](Text& t, const int& s) { t.SetFontSize(s); })
      .Field("Alignment", &Text::alignment);
  // Registered by name alone, with no fields of its own.
  reg.Add<RectMask>("RectMask");

  // The pointer and selection flags are left out: they are run-time state, not settings.
  reg.Add<Selectable>("Selectable")
      .Property<bool>(
          "Interactable", [](const Selectable& s) { return s.interactable(); },
          [](Selectable& s, const bool& on) { s.SetInteractable(on); })
      .Field("Transition", &Selectable::transition)
      .Field("TargetGraphic", &Selectable::targetGraphic)
      .Field("Colors", &Selectable::colors);
  // onClick is not a registered field, so its subscribers have to be attached in code.
  reg.Add<Button>("Button").Inherit("Selectable");

  for (const char* name : {"VerticalLayoutGroup", "HorizontalLayoutGroup"}) {
    // Taking the builder as `auto` lets one field list serve both group types, since all five
    // members belong to LayoutGroup.
    auto fields = [](auto b) {
      b.Field("Padding", &LayoutGroup::padding)
          .Field("ChildAlignment", &LayoutGroup::childAlignment)
          .Field("Spacing", &LayoutGroup::spacing)
          .Field("ChildControlWidth", &LayoutGroup::childControlWidth)
          .Field("ChildControlHeight", &LayoutGroup::childControlHeight);
    };
    // Compared as a std::string because == on two character pointers would compare addresses, not
    // text.
    if (std::string(name) == "VerticalLayoutGroup")
      fields(reg.Add<VerticalLayoutGroup>(name));
    else
      fields(reg.Add<HorizontalLayoutGroup>(name));
  }
}

} // namespace eng
