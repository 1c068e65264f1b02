#pragma once
// A stage's survival clock: after the lift it counts `Seconds` of game time down; when it runs
// out with every target whole, the stage is won (every walker is put at rest, so the game
// manager's win check declares it, "Stage Clear!" and the fireworks as for a win by rest). The
// win by rest still comes earlier when every walker rests by itself. A stage without a clock
// plays as before.
//
// The clock counts the scaled frame time, so a pause that stops game time stops it. It shows
// itself on the main screen, under the stage's title: the whole length before the lift, the
// time left after it, nothing once the stage is decided.
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/Text.hpp"
#include "game/GameManager.hpp"

class StageChanger;
class FirstStageHint;
class InkMeter;

class SurvivalClock : public eng::Component {
public:
  float Seconds = 20; // game seconds after the lift; 0 or less: no clock

  // "Time 12": whole seconds, rounded up (tests).
  static std::string LabelFor(float left);

  bool running() const { return running_; }
  bool expired() const { return expired_; }
  float left() const { return left_; }
  // The element that shows the clock (null before the first frame; tests).
  eng::Ref<eng::Text> label() const { return label_; }

protected:
  void OnFrame() override;
  void OnLateFrame() override;
  void OnDestroyed() override;

private:
  bool PlayingThisStage(const GameManager& gm) const;
  void Expire(GameManager& gm);
  void BuildDisplay();

  eng::Ref<GameManager> manager_;
  eng::Ref<StageChanger> changer_;
  eng::Ref<FirstStageHint> hint_;   // the screens the display keeps clear of
  eng::Ref<InkMeter> meter_;
  bool running_ = false;
  bool expired_ = false;
  float left_ = 0;
  bool started_ = false; // left_ holds the time of this play
  eng::Ref<eng::GameObject> display_;
  eng::Ref<eng::Text> label_;
  bool ownCanvas_ = false;
};
