#pragma once
// The ending: after the last stage is cleared, Next Stage opens the "all stages cleared" screen,
// with Play again (the first stage) and the stage select. A cold start with every stage cleared
// opens it too.
#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"
#include "game/StageWatch.hpp"

class StageSelect;

class Ending : public eng::Component {
public:
  eng::Ref<eng::GameObject> Panel;
  eng::Ref<eng::Button> NextStageButton; // the result display's next-stage button
  eng::Ref<eng::Button> PlayAgainButton;
  eng::Ref<eng::Button> StageSelectButton;
  eng::Ref<StageSelect> Select;
  eng::Ref<eng::Text> Summary; // "All N stages cleared"

  void Open();
  void Close();
  bool isOpen() const { return Panel.isAlive() && Panel->activeSelf(); }
  void PlayAgain();
  void ShowStageSelect();

protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnLateFrame() override;

private:
  void Fit();
  StageWatch watch_;
  bool checkedStart_ = false;
};
