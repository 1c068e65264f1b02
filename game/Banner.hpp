#pragma once
// The payoff and the signposts on the main screen: the stage's number and name, the first
// stage's hint, the "Stage Clear!" banner and a fireworks show in the middle of the view.
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/Text.hpp"
#include "game/StageWatch.hpp"

namespace eng {
class ParticleSystem;
}

// True while the ending or the stage select covers the main screen.
bool MainScreenCovered();

// Writes "Stage N · Name" into its label whenever a stage is put in place, on one line (the font
// shrinks for a long name); the label's parent (its backing) is hidden under the ending and the
// stage select, whose titles would cross it, and once the stage is won or lost.
class StageTitle : public eng::Component {
public:
  eng::Ref<eng::Text> Label;

protected:
  void OnLateFrame() override;

private:
  StageWatch watch_;
  int fontSize_ = 0; // the label's own size, the largest used
};

// Shows its target on the first stage of the build until the stroke starts.
class FirstStageHint : public eng::Component {
public:
  eng::Ref<eng::GameObject> Target;

protected:
  void OnLateFrame() override;

private:
  StageWatch watch_;
  bool stroked_ = false;
};

// Shows its target while the stage is won, popping in; the subtitle names the stage. On a short
// screen (landscape) the banner moves down so that it stays below the top row of buttons.
class ClearBanner : public eng::Component {
public:
  eng::Ref<eng::GameObject> Target;
  eng::Ref<eng::Text> Subtitle;
  float PopSeconds = 0.35f;
  float TopClearance = 190; // canvas units kept free at the top of the banner's parent (the buttons)

protected:
  void OnLateFrame() override;

private:
  void Place();
  StageWatch watch_;
  float shownFor_ = -1;
  float sceneY_ = 0; // the banner's own height above the middle
  bool placed_ = false;
  int subtitleSize_ = 0;
};

// When a stage is won: its fireworks (the stage's Hanabi, switched on by the game manager) move to
// the middle of the view and burn bright and large, with shells of other colours around them.
// The shells stop when the next stage is put in place.
class FireworksShow : public eng::Component {
public:
  int Shells = 4; // extra shells beside the stage's own fireworks

  // The stage's fireworks as the show placed them (tests).
  eng::Ref<eng::GameObject> hanabi() const { return hanabi_; }
  const std::vector<eng::Ref<eng::ParticleSystem>>& shells() const { return shells_; }

protected:
  void OnLateFrame() override;
  void OnDestroyed() override;

private:
  void Start();
  void StopShells();
  StageWatch watch_;
  eng::Ref<eng::GameObject> hanabi_;
  std::vector<eng::Ref<eng::ParticleSystem>> shells_;
  std::vector<eng::Ref<eng::GameObject>> shellObjects_;
};
