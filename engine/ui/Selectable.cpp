/*
 * Turns a control's flags (interactable, pointer down, pointer inside, selected) into one state
 * and fades the target graphic to that state's colour. Pointer events and setters change the flags
 * first and then call Evaluate, which works the state out afresh. One selection slot is shared
 * through the engine's service; each control's selected_ flag mirrors it, so both are changed
 * together in Select and Deselect.
 */
#include "engine/ui/Selectable.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Services.hpp"
#include "engine/ui/Graphic.hpp"

namespace eng {

namespace {
// The engine's current selection.
struct Selection {
  Ref<Selectable> selected;
};
Ref<Selectable>& Selected() { return CurrentService<Selection>().selected; }
} // namespace

Ref<Selectable> Selectable::currentSelected() { return Selected().isAlive() ? Selected() : Ref<Selectable>(); }

void Selectable::SetInteractable(bool on) {
  if (on == interactable_) return;
  interactable_ = on;
  if (!on) {
    // pointerInside_ is kept, so a control switched back on under the pointer shows as
    // highlighted.
    pointerDown_ = false;
    if (selected_) Deselect();
  }
  Evaluate();
}

SelectionState Selectable::currentSelectionState() const {
  if (!isInteractable()) return SelectionState::Disabled;
  // The order of the tests is the priority. Dragging off a held control shows Selected, and
  // dragging back shows Pressed again.
  if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
  if (selected_) return SelectionState::Selected;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::Evaluate(bool instant) {
  if (!isActiveAndEnabled()) return;
  DoStateTransition(currentSelectionState(), instant);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
  if (transition != SelectableTransition::ColorTint) return;
  Graphic* g = targetGraphic.TryGet();
  if (!g) return;
  Color c;
  switch (state) {
  case SelectionState::Normal:
    c = colors.normalColor;
    break;
  case SelectionState::Highlighted:
    c = colors.highlightedColor;
    break;
  case SelectionState::Pressed:
    c = colors.pressedColor;
    break;
  case SelectionState::Selected:
    c = colors.selectedColor;
    break;
  case SelectionState::Disabled:
    c = colors.disabledColor;
    break;
  default:
    c = Color::White();
    break;
  }
  // Fades use unscaled time, so they still run while the game's time scale is zero.
  g->CrossFadeColor(c * colors.colorMultiplier, instant ? 0 : colors.fadeDuration, true, true);
}

void Selectable::OnCreate() {
  // The usual set-up: the graphic on the same object is the one tinted.
  if (targetGraphic.isNull()) targetGraphic = GetComponent<Graphic>();
}
void Selectable::OnEnable() { Evaluate(true); }
void Selectable::OnDisable() {
  pointerInside_ = pointerDown_ = false;
  if (selected_) Deselect();
  // Called directly because Evaluate does nothing on an inactive control; the target graphic may
  // sit on another object that stays visible.
  DoStateTransition(SelectionState::Normal, true);
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!isInteractable()) return;
  pointerDown_ = true;
  Select();
  // Select returns early when the control is already selected, so the pressed state needs its own
  // evaluation.
  Evaluate();
}
void Selectable::OnPointerUp(PointerEventData&) {
  pointerDown_ = false;
  Evaluate();
}
void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  Evaluate();
}
void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  Evaluate();
}

void Selectable::Select() {
  if (!isInteractable() || selected_) return;
  // The previous holder gives up its flag and the slot before this control takes them.
  if (Selectable* prev = Selected().TryGet(); prev && prev != this) prev->Deselect();
  Selected() = Ref<Selectable>(this);
  selected_ = true;
  Evaluate();
}
void Selectable::Deselect() {
  if (!selected_) return;
  selected_ = false;
  // Empty the slot only if it still names this control, so another's selection is not wiped.
  if (Selected().Is(this)) Selected() = {};
  Evaluate();
}

void Button::OnPointerClick(PointerEventData&) { Press(); }
void Button::Press() {
  // Direct calls to Press obey the same check as clicks.
  if (!isInteractable()) return;
  onClick.OnNext(Unit{});
}

} // namespace eng
