#pragma once
// A stage's wall budget: the longest wall (in world units along the stroke) the stage allows
// (the meter that shows what is left is WallBudgetMeter). A stage without a WallBudget has no
// limit. At the budget the stroke is full: no further point is taken until the finger lifts,
// and the lift ends the drawing as usual.
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/spline/Spline.hpp"

class WallBudget : public eng::Component {
public:
  float MaxLength = 0; // world units; 0 or less means no limit

  // Whether `point` may join the stroke whose accepted nodes are `path`. The first point of a
  // stroke starts it afresh; a point whose segment would pass the budget is refused, and so is
  // every later point of the same stroke.
  bool Accepts(const std::vector<eng::SplineNodePtr>& path, eng::Vector3 point);
  float used() const { return used_; } // accepted length of the current stroke
  float left() const;                  // MaxLength - used(), never below 0
  bool full() const { return full_; }

  // The enabled budget of the loaded stage, or the empty handle when it has none (asked at every
  // stroke point and every frame: the budgets keep a list of themselves, EnabledList).
  static eng::Ref<WallBudget> Current();
  // The wall manager's check: true when there is no budget or the budget takes the point.
  static bool Allows(const std::vector<eng::SplineNodePtr>& path, eng::Vector3 point);

protected:
  void OnEnable() override;
  void OnDisable() override;

private:
  float used_ = 0;
  bool full_ = false;
};
