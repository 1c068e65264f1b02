#pragma once
// Over every walker that sets off late (StartDelay), a badge with the seconds until it walks:
// before the stroke the whole delay, during play the seconds left, counting down in game time (so
// it stops while a menu pauses play). Badges are made as children of this component's object, an
// element of an overlay canvas.
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/StageWatch.hpp"

class DelayCountdown : public eng::Component {
public:
  float Above = 1.9f; // world units above the walker's origin
  float Size = 96;    // canvas units: the badge's diameter

  // The badges as shown this frame (tests): the text of each active one, in walker order.
  std::vector<std::string> shown() const;

protected:
  void OnLateFrame() override;

private:
  struct Badge {
    eng::Ref<eng::RectTransform> rect;
    eng::Ref<eng::Text> label;
  };
  Badge& BadgeAt(size_t i);
  StageWatch watch_;
  std::vector<Badge> badges_;
};
