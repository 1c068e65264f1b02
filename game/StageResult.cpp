/*
 * Connects the result display to the game: visibility is polled from GameManager's state each
 * frame, while button clicks are passed on to StageChanger.
 */
#include "game/StageResult.hpp"

#include "game/GameManager.hpp"
#include "game/StageChanger.hpp"
#include "toolkit/ComponentExtension.hpp"

using namespace eng;

void ShowGameOver::OnFrame() { Target->SetActive(GameManager::Instance()->StateType() == GameManager::State::Lose); }

void ShowNextStage::OnCreate() {
  // The changer is looked up at the click, not at subscription, so it needn't exist yet when this
  // component is created.
  AddTo(ButtonNextStage->OnClickAsObservable().Subscribe([](const Unit&) { StageChanger::Instance()->OnNextStage(); }),
        *this);
}

void ShowNextStage::OnFrame() {
  Quorvel::ComponentExtension::SetActive(ButtonNextStage,
                                         GameManager::Instance()->StateType() == GameManager::State::Win);
}

Ref<Button> ButtonRestart::button() {
  return Quorvel::ComponentExtension::GetComponentInstance<Button>(Ref<Component>(this), button_);
}

void ButtonRestart::OnCreate() {
  AddTo(button()->OnClickAsObservable().Subscribe([](const Unit&) { StageChanger::Instance()->OnRestartStage(); }),
        *this);
}
