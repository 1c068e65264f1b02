#pragma once
// The main screen and the stage select on a screen wider than tall: the stage's title, the first
// stage's hint and the wall meter (the top bar) move into the left column under the Stages button,
// scaled down, and Sound goes under Restart, so the board gets the whole height between the two
// columns; the stage select puts its title and Back in one row at the top and gives the grid the
// rest. Turning back to portrait puts everything where the scene had it.
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/ui/RectTransform.hpp"

class LandscapeLayout : public eng::Component {
public:
  eng::Ref<eng::RectTransform> TopBar;
  eng::Ref<eng::RectTransform> SoundButton;
  eng::Ref<eng::RectTransform> SelectTitle;
  eng::Ref<eng::RectTransform> SelectBack;
  eng::Ref<eng::RectTransform> SelectGrid;
  float TopBarScale = 0.7f;

  bool landscape() const { return landscape_; }
  // Lays out for the screen's shape now.
  void Apply();

protected:
  void OnLateFrame() override;

private:
  struct Kept {
    eng::Ref<eng::RectTransform> rect;
    eng::Vector2 anchorMin, anchorMax, pivot, position, size;
    eng::Vector3 scale;
  };
  void Keep();
  void Place(const eng::Ref<eng::RectTransform>& rt, eng::Vector2 anchor, eng::Vector2 position, eng::Vector2 size,
             float scale);
  std::vector<Kept> kept_;
  bool landscape_ = false;
  bool applied_ = false;
  uint32_t screenVersion_ = 0;
};
