#pragma once
// Keeps presses that were not meant as strokes from drawing (and so from starting play): a press
// while a stage loads (or before the first is in place) or within SettleSeconds after a stage appeared, a press that
// began on a button, and a press that follows within SettleSeconds the release of such a press (the second and third
// click of a quick double or triple click on Next Stage or Restart).
//
// The drawing surface asks it at each pointer down (IStrokeFilter); with no guard in the loaded
// scenes every press may draw.
#include <set>

#include "engine/core/Component.hpp"
#include "engine/core/Reactive.hpp"
#include "engine/input/EventSystem.hpp"
#include "game/StageWatch.hpp"
#include "game/wall/StrokeFilter.hpp"

class StrokeGuard : public eng::Component, public IStrokeFilter {
public:
  float SettleSeconds = 0.3f; // seconds; a quick double click is 0.1 to 0.25 s apart

  // Whether the press of `e` may start a stroke; a refused press is remembered until it lifts.
  bool AllowsStroke(const eng::PointerEventData& e) override;
  // Whether a press now would be allowed (no stage loading, the settle time over).
  bool settled();
  // Presses refused so far (tests, diagnostics).
  int refused() const { return refused_; }

protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnLateFrame() override;

private:
  void OnPress(const eng::PointerPressEvent& p);
  StageWatch watch_;
  eng::DisposablePtr subscription_;
  float shownAt_ = -1e9f;    // unscaled time the current stage appeared
  float quietUntil_ = -1e9f; // no stroke before this (after a press that did not draw)
  std::set<int> nonDrawing_; // pointers whose current press does not draw
  bool loading_ = false;
  int refused_ = 0;
};

class ShowNextStage;

// Hides the next-stage button in the late step of the frame in which the stage left Win (a new
// stage put in place), instead of at the result display's next per-frame step: pointer input runs
// first in a frame, so a quick second click would otherwise still find the button and skip a
// stage.
class NextStageSync : public eng::Component {
protected:
  void OnLateFrame() override;

private:
  StageWatch watch_;
  eng::Ref<ShowNextStage> show_;
};
