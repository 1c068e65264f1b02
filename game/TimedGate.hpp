#pragma once
// A gate of stone that opens on a timer: `OpenAfter` seconds after play starts (the lift), its
// colliders (on its object and below) switch off and its children (the look) hide, so walkers
// it held come through. Before play and until then it stands like any block, and a wall may
// lean on it, but not for long. It is not part of the navigation mesh: walkers plan through it
// and wait against it.
#include "engine/core/Component.hpp"

class GameManager;
class StageChanger;

class TimedGate : public eng::Component {
public:
  float OpenAfter = 2; // seconds of play before it opens

  bool opened() const { return opened_; }

protected:
  void OnFrame() override;

private:
  void Open();

  eng::Ref<GameManager> game_;
  eng::Ref<StageChanger> changer_;
  bool playing_ = false;
  bool opened_ = false;
  float openAt_ = 0;
};
