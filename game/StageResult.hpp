#pragma once
// What the player sees of the game state, and the two buttons: the game-over object while the
// stage is lost, the next-stage button while it is won, and restart at any time.
#include "engine/core/GameObject.hpp"
#include "engine/ui/Selectable.hpp"

// Shows its target exactly while the stage is lost.
class ShowGameOver : public eng::Component {
public:
  eng::Ref<eng::GameObject> Target;

protected:
  void OnFrame() override;
};

// Shows the next-stage button exactly while the stage is won; a click loads the next stage.
class ShowNextStage : public eng::Component {
public:
  eng::Ref<eng::Button> ButtonNextStage;

protected:
  void OnCreate() override;
  void OnFrame() override;
};

// The restart button: a click reloads the current stage.
class ButtonRestart : public eng::Component {
public:
  eng::Ref<eng::Button> button();

protected:
  void OnCreate() override;

private:
  eng::Ref<eng::Button> button_;
};
