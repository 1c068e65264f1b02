#pragma once
// The wall budget's meter on the user interface. It reads the budget and the wall manager; the
// wall manager reads only the budget, never the meter.
#include <string>

#include "engine/core/Component.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"

class WallManager;

// On the user interface: while the stage has a budget, shows `Bar` with `Fill` stretched to the
// share that is left and `Label` saying how much; hides `Bar` otherwise.
class WallBudgetMeter : public eng::Component {
public:
  eng::Ref<eng::GameObject> Bar;
  eng::Ref<eng::RectTransform> Fill;
  eng::Ref<eng::Text> Label;

  static std::string LabelFor(float left); // "Wall 7.5"

protected:
  void OnFrame() override;

private:
  eng::Ref<WallManager> walls_; // found once: the wall manager outlives the stages
};
