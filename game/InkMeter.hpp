#pragma once
// The wall meter of a stage with a wall budget: a bar whose fill is the share of the wall still
// to draw (empty once the stroke can take no further point, so it agrees with the wall), shown
// from the stage's start until it is won or lost. When the ink runs out mid-stroke the bar
// blinks and a marker flashes at the wall's end, where the finger is (the sound and the
// vibration come from GameSound and BreakHaptics, on the same event).
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/StageWatch.hpp"

class WallBudget;

class InkMeter : public eng::Component {
public:
  eng::Ref<eng::GameObject> Bar;    // the meter; hidden on a stage without a budget
  eng::Ref<eng::RectTransform> Fill; // stretched from the left to the share left
  eng::Ref<eng::Text> Label;
  float FlashSeconds = 1.2f; // how long the ink-out flash lasts

  // The share of the budget the wall may still take, 0..1; 0 once the budget refused a point.
  static float ShareLeft(const WallBudget& budget);
  static std::string LabelFor(float share); // "Wall 40%"

  bool flashing() const { return flashing_; }
  int inkOuts() const { return inkOuts_; }
  // The marker at the wall's end (empty until the ink first runs out).
  eng::Ref<eng::RectTransform> endMarker() const { return marker_; }

protected:
  void OnLateFrame() override;

private:
  void Flash(float t);
  StageWatch watch_;
  eng::Ref<eng::RectTransform> marker_;
  eng::Color backColour_{1, 1, 1, 1};
  bool kept_ = false;
  float outAt_ = -1; // unscaled time the ink ran out; < 0: not on this stroke
  eng::Vector3 end_{0};
  bool flashing_ = false;
  int inkOuts_ = 0;
};
