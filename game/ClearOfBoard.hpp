#pragma once
// Keeps a panel of the main screen (the result panels, the hint button) off the board: while it
// is shown it goes into the free band of the safe area beside the board's picture (above it,
// below it, left or right of it, in the order `Order` prefers; the top bounded by the lowest of
// the `Above` elements, the top row of buttons), centred there and scaled down (never up) to fit.
// The board is where the play is: the walkers, the targets and the wall.
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"
#include "engine/ui/RectTransform.hpp"

class ClearOfBoard : public eng::Component {
public:
  eng::Ref<eng::RectTransform> Target;                // the panel placed
  eng::Ref<eng::GameObject> When;                     // placed while this is shown; empty: the panel itself
  std::vector<eng::Ref<eng::RectTransform>> Above;    // the panel stays below these
  std::string Order = "TBLR";                         // bands by preference: Top, Bottom, Left, Right
  float MinScale = 0.6f;                              // a band that needs more shrinking is a last resort
  float Gap = 0.01f;                                  // fraction of the screen's height kept around the board

  // The board's picture on the screen through the main camera, pixels (empty: no board or camera).
  static eng::Rect BoardOnScreen();
  // The band the panel went into last ('T', 'B', 'L', 'R'; 0: not placed) and its scale.
  char band() const { return band_; }
  float scale() const { return scale_; }
  // Places the panel now; false when there is no board to keep clear of.
  bool Place();

protected:
  void OnLateFrame() override;

private:
  char band_ = 0;
  float scale_ = 1;
};
