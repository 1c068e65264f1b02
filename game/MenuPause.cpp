/*
 * Compares the menu state with paused_ each late frame, so the time scale is saved and zeroed once
 * on opening and handed back once on closing.
 */
#include "game/MenuPause.hpp"

#include "engine/core/Time.hpp"
#include "game/Banner.hpp"

using namespace eng;

bool MenuPause::MenuOpen() { return MainScreenCovered(); }

void MenuPause::OnLateFrame() {
  const bool open = MenuOpen();
  if (open && !paused_) {
    scale_ = Time::timeScale();
    Time::SetTimeScale(0);
    paused_ = true;
  } else if (!open && paused_) {
    Resume();
  }
}

void MenuPause::Resume() {
  if (!paused_) return;
  // Someone else changed the scale meanwhile: theirs stands.
  if (Time::timeScale() == 0) Time::SetTimeScale(scale_);
  paused_ = false;
}

// Without this, a component disabled under an open menu would leave time at 0.
void MenuPause::OnDisable() { Resume(); }
