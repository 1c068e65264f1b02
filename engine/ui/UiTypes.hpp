#pragma once
// Registers the user-interface component types and their file fields (call once at start-up).
//
// File fields:
//   RectTransform  AnchorMin, AnchorMax, AnchoredPosition, SizeDelta, Pivot, OffsetMin, OffsetMax
//   Canvas         RenderMode ("ScreenSpaceOverlay" | "ScreenSpaceCamera" | "WorldSpace" or 0..2),
//                  WorldCamera, PlaneDistance, SortingOrder
//   CanvasScaler   UiScaleMode ("ConstantPixelSize" | "ScaleWithScreenSize"), ScaleFactor,
//                  ReferenceResolution, MatchWidthOrHeight
//   Graphic        Color, RaycastTarget; MaskableGraphic adds Maskable
//   Image          Texture;  Text  Text, FontSize, Alignment ("UpperLeft" ... "LowerRight")
//   Selectable     Interactable, Transition ("None" | "ColorTint"), TargetGraphic, Colors
//                  ({"NormalColor", "HighlightedColor", "PressedColor", "SelectedColor",
//                  "DisabledColor", "ColorMultiplier", "FadeDuration"}); Button the same
//   Vertical/HorizontalLayoutGroup  Padding, ChildAlignment, Spacing, ChildControlWidth,
//                  ChildControlHeight
//   RectMask       (none)
// Any object with a RectTransform component is laid out as a rectangle; a Canvas adds one.
namespace eng {
void RegisterUiTypes();
}
