#pragma once
// A walker that sets off later than the others: when play starts it is held where it stands for
// `Delay` seconds of game time, then it starts walking as every walker does at the start of play.
// While it is held it is not at rest, so the stage cannot be won before it has walked.
#include "engine/core/Component.hpp"
#include "engine/core/Reactive.hpp"
#include "game/MoveObject.hpp"

class StartDelay : public eng::Component {
public:
  float Delay = 0; // seconds after the start of play; typically 2..6

  bool holding() const { return holding_; }
  // Seconds of game time until it sets off while held; 0 otherwise.
  float remaining() const;

  // The enabled ones, for what looks for them every frame (EnabledList).
  static size_t EnabledCount();
  static eng::Ref<StartDelay> OnlyEnabled(); // none unless exactly one is enabled

protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;
  void OnFrame() override;

private:
  void Subscribe();
  void OnPlayStarts();

  eng::Ref<MoveObject> mover_;
  bool subscribed_ = false;
  bool holding_ = false;
  float releaseAt_ = 0;
};
