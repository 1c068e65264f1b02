#pragma once
// Small builders for user-interface elements made at run time (the stage select's tiles).
#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"

namespace ui_build {

// A child element of `parent` on the UI layer, anchored at `anchor` with its pivot there.
eng::RectTransform& Rect(eng::Transform& parent, const std::string& name, eng::Vector2 anchor, eng::Vector2 position,
                         eng::Vector2 size);
// A label filling `parent`'s rectangle.
eng::Ref<eng::Text> Label(eng::RectTransform& parent, const std::string& text, int fontSize, eng::Color color,
                          eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter);
// Sets `text`'s font to the largest size from `largest` down to `smallest` at which it fits its
// rectangle (wrapped at the rectangle's width) in at most `maxLines` lines; returns the size.
int FitFont(eng::Text& text, int largest, int smallest, int maxLines = 1);
// Scales `frame` (about its pivot, never up) so that its children anchored at its middle lie
// inside its rectangle less `margin` canvas units at the top and bottom; returns the scale.
float FitColumn(eng::RectTransform& frame, float margin);
// A rounded button with a centred label.
eng::Ref<eng::Button> RoundButton(eng::RectTransform& rect, eng::Color color, float round = 28);

// A round spot of `diameter` canvas units under `parent` that takes no pointer (markers, dots).
eng::RectTransform& Spot(eng::Transform& parent, const std::string& name, float diameter, eng::Color color);
// The rectangle `rt` covers on the screen, in pixels (origin bottom-left; overlay canvases).
eng::Rect ScreenRect(const eng::RectTransform& rt);
// Moves `rt` (an element of an overlay canvas) so that its middle is at the screen point `at`.
void CentreAt(eng::RectTransform& rt, eng::Vector2 at);
// Where a world point is on the screen through the main camera; false when behind it or there
// is no camera.
bool OnScreen(eng::Vector3 world, eng::Vector2& at);

} // namespace ui_build
