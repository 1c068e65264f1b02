#pragma once
// Help when stuck: after `LossesBefore` losses on the same stage, a Hint button shows on the next
// try before the stroke. A press asks the ad manager for a rewarded video (which skips and
// completes at once); its completion shows the stage's stored solution stroke as a faint dotted
// path over the board: the first half on the first press, all of it on the second. The path is
// for that try only: a restart or another stage takes it away. The dots are made as children of
// this component's object, an element of an overlay canvas under the buttons.
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"
#include "game/StageWatch.hpp"

class HintButton : public eng::Component {
public:
  eng::Ref<eng::Button> Button;
  int LossesBefore = 2; // losses on a stage before the button shows
  float Spacing = 0.6f; // world units between two dots along the stroke
  float DotSize = 22;   // canvas units

  // The stored solution of `stage` of the track being played (scenes/stageN.solution.json or
  // endless/endlessN.solution.json), world points; empty when the
  // stage has none or the file is bad (which is logged).
  static std::vector<eng::Vector3> Solution(int stage);
  // `n` points evenly along the polyline `stroke`, both ends included.
  static std::vector<eng::Vector3> Resample(const std::vector<eng::Vector3>& stroke, int n);

  // What a press does: the rewarded video, then one more step of the hint.
  void Press();
  int level() const { return level_; }   // 0: none, 1: first half, 2: all
  int losses() const { return losses_; } // on the current stage, in a row of tries
  int dotsShown() const;                 // dots on the screen now
  int pathDots() const { return static_cast<int>(path_.size()); } // dots of the whole stroke
  bool offered() const;                  // the button is shown

protected:
  void OnCreate() override;
  void OnLateFrame() override;

private:
  void ShowDots(bool on);
  StageWatch watch_;
  int level_ = 0;
  int losses_ = 0;
  int lossStage_ = 0;
  int pathStage_ = 0;
  bool stroked_ = false;
  std::vector<eng::Vector3> path_;
  std::vector<eng::Ref<eng::RectTransform>> dots_;
};
