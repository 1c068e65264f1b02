#pragma once
// Selectables and buttons: elements that react to pointers through five selection states.
#include <cstdint>

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Reactive.hpp"
#include "engine/input/PointerEvents.hpp"

namespace eng {

class Graphic;

enum class SelectionState : int32_t { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

// The tint of each state, a multiplier for all of them and the fade time in seconds.
struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
  Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1};
  Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
  Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;
  friend bool operator==(const ColorBlock&, const ColorBlock&) = default;
};

enum class SelectableTransition : int32_t { None = 0, ColorTint = 1 };

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
  ColorBlock colors;
  SelectableTransition transition = SelectableTransition::ColorTint;
  Ref<Graphic> targetGraphic;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  // Interactable and active.
  bool isInteractable() const { return interactable_ && isActiveAndEnabled(); }
  SelectionState currentSelectionState() const;

  // Pointer input (the event system calls these for the pointer's target).
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  // Makes this the selected element (the one selected before loses it).
  void Select();
  void Deselect();
  static Ref<Selectable> currentSelected();

protected:
  // Shows `state`; `instant` skips the fade. The engine calls it whenever the state changes.
  virtual void DoStateTransition(SelectionState state, bool instant);
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void Evaluate(bool instant = false);

private:
  friend void RegisterUiTypes();
  bool interactable_ = true;
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  bool selected_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
public:
  // Fires on every click of an interactable button.
  Subject<Unit> onClick;
  Observable<Unit> OnClickAsObservable() const { return onClick.AsObservable(); }
  void OnPointerClick(PointerEventData& e) override;
  // Clicks it as a pointer would.
  void Press();
};

} // namespace eng
