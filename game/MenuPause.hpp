#pragma once
// An open menu pauses play: while a panel covers the main screen (the stage select, the ending;
// MainScreenCovered is where a new panel joins) the game's time stands still (time scale 0), so
// physics, the walkers and every clock that counts scaled time stop; closing it puts the time
// scale back as it was. Unscaled time (input guards, the banner's pop) goes on.
#include "engine/core/Component.hpp"

class MenuPause : public eng::Component {
public:
  bool paused() const { return paused_; }
  // Whether a menu covers play now.
  static bool MenuOpen();

protected:
  void OnLateFrame() override;
  void OnDisable() override;

private:
  void Resume();
  bool paused_ = false;
  float scale_ = 1;
};
