#pragma once
// Marks a broken target for a moment: a red ring of light over it that pulses for `Seconds`, so
// the player sees where the stage was lost. Markers are made as children of this component's
// object, an element of an overlay canvas.
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/StageWatch.hpp"

class BreakMarker : public eng::Component {
public:
  float Seconds = 3.0f; // unscaled seconds the mark shows
  float Size = 170;     // canvas units: the ring's largest diameter

  // The world positions marked now (tests).
  std::vector<eng::Vector3> marked() const;

protected:
  void OnLateFrame() override;

private:
  struct Mark {
    eng::Ref<eng::RectTransform> rect;
    eng::Vector3 at{0};
    float since = 0;
  };
  StageWatch watch_;
  std::vector<Mark> marks_;
  std::vector<eng::Ref<eng::Object>> seen_; // targets already marked on this stage
};
