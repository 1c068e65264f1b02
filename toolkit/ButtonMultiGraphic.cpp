/*
 * Turns a selection state into one colour and cross-fades the live graphics listed by the
 * MultiTargetGraphics companion to it. OnCreate adds a missing companion, and DoStateTransition
 * reaches it through a reference cached on first successful lookup. The registration function
 * makes both classes known to the type registry, with the graphic list as a field.
 */
#include "toolkit/ButtonMultiGraphic.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Registry.hpp"
#include "toolkit/ComponentExtension.hpp"

namespace Quorvel {

void ButtonMultiGraphic::OnCreate() {
  // The companion comes with the button.
  if (GetComponent<MultiTargetGraphics>().isNull()) gameObject().AddComponent<MultiTargetGraphics>();
  eng::Button::OnCreate();
}

eng::Ref<MultiTargetGraphics> ButtonMultiGraphic::MultiTargetGraphicsRef() {
  // An empty result is looked up again on the next call, but a destroyed companion stays in the
  // slot, so the caller has to go through TryGet.
  return ComponentExtension::GetComponentInstance<MultiTargetGraphics>(eng::Ref<eng::Component>(this),
                                                                       _MultiTargetGraphics);
}

// The base version is not called, so only the listed graphics are faded here.
void ButtonMultiGraphic::DoStateTransition(eng::SelectionState state, bool instant) {
  eng::Color c;
  switch (state) {
  case eng::SelectionState::Normal:
    c = colors.normalColor;
    break;
  case eng::SelectionState::Highlighted:
    c = colors.highlightedColor;
    break;
  case eng::SelectionState::Pressed:
    c = colors.pressedColor;
    break;
  case eng::SelectionState::Selected:
    c = colors.selectedColor;
    break;
  case eng::SelectionState::Disabled:
    c = colors.disabledColor;
    break;
  default:
    c = eng::Color::White();
    break;
  }
  float duration = instant ? 0.0f : colors.fadeDuration;
  MultiTargetGraphics* targets = MultiTargetGraphicsRef().TryGet();
  if (!targets) return; // the companion was removed: nothing to tint
  for (const auto& g : targets->TargetGraphics())
    if (eng::Graphic* graphic = g.TryGet()) graphic->CrossFadeColor(c, duration, true, true);
}

void RegisterButtonMultiGraphicTypes() {
  eng::detail::LeaveOutOfTypeNames("Quorvel::");
  auto& reg = eng::TypeRegistry::Get();
  reg.Add<MultiTargetGraphics>("MultiTargetGraphics").Field("_TargetGraphics", &MultiTargetGraphics::_TargetGraphics);
  reg.Add<ButtonMultiGraphic>("ButtonMultiGraphic").Inherit("Button");
}

} // namespace Quorvel
