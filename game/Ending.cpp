/*
 * Opens the ending panel on one of two triggers: Next Stage pressed in the won last stage, or the
 * first stage shown after a start with everything cleared. Its buttons close the panel and hand
 * over to the stage changer or the stage select. The watch supplies the manager and changer, and
 * is polled each late frame, also to refit the open panel.
 */
#include "game/Ending.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/SceneQueries.hpp"
#include "game/Progress.hpp"
#include "game/StageChanger.hpp"
#include "game/StageList.hpp"
#include "game/StageSelect.hpp"
#include "game/UiBuild.hpp"
#include "game/wall/EnabledList.hpp"

using namespace eng;

void Ending::OnEnable() { EnabledList<Ending>::Join(this); }
void Ending::OnDisable() { EnabledList<Ending>::Leave(this); }

void Ending::OnCreate() {
  if (NextStageButton.isAlive())
    AddTo(NextStageButton->OnClickAsObservable().Subscribe([this](const Unit&) {
      Ref<GameManager> gm = watch_.manager();
      Ref<StageChanger> changer = watch_.changer();
      if (!gm.isAlive() || !changer.isAlive() || gm->StateType() != GameManager::State::Win) return;
      // The stage in place (the stage number may already have been raised by the other
      // subscriber of this button).
      const int last = StageList::Last();
      // The stage is recognised by its scene name, so with 30 as the last number only "stage30"
      // opens the ending.
      if (last > 0 && changer->loadedStage().name() == "stage" + std::to_string(last)) Open();
    }),
          *this);
  if (PlayAgainButton.isAlive())
    AddTo(PlayAgainButton->OnClickAsObservable().Subscribe([this](const Unit&) { PlayAgain(); }), *this);
  if (StageSelectButton.isAlive())
    AddTo(StageSelectButton->OnClickAsObservable().Subscribe([this](const Unit&) { ShowStageSelect(); }), *this);
}

void Ending::Open() {
  if (!Panel.isAlive()) return;
  if (Summary.isAlive())
    Summary->SetText("You cleared all " + std::to_string(StageList::Numbers().size()) + " stages.");
  Panel->SetActive(true);
  Fit();
  Log::Info("All stages cleared");
}

void Ending::Fit() {
  // The column of title, summary and buttons is taller than a landscape screen.
  Transform& panel = Panel->transform();
  for (int i = 0; i < panel.childCount(); ++i)
    if (auto* frame = dynamic_cast<RectTransform*>(&panel.GetChild(i))) ui_build::FitColumn(*frame, 30);
}

void Ending::Close() {
  if (Panel.isAlive()) Panel->SetActive(false);
}

void Ending::PlayAgain() {
  Ref<StageChanger> changer = watch_.changer();
  const std::vector<int> stages = StageList::Numbers();
  // Tested before Close, so a press while a stage is loading leaves the panel open rather than
  // closing it with nothing to follow.
  if (!changer.isAlive() || stages.empty() || changer->isLoading()) return;
  Close();
  changer->OpenStage(stages.front());
}

void Ending::ShowStageSelect() {
  if (!Select.isAlive()) return;
  Close();
  // The callback brings the ending back. It holds a Ref and tests it, because this component may
  // be gone by the time it runs.
  Select->Open([self = Ref<Ending>(this)] {
    if (self.isAlive()) self->Open();
  });
}

void Ending::OnLateFrame() {
  const StageFrameEvents ev = watch_.Poll();
  if (isOpen()) Fit(); // the screen may have turned
  // Done once, at the first stage shown; without the flag, each later stage would search for the
  // keeper again and could reopen the ending.
  if (ev.stageShown && !checkedStart_) {
    // A cold start with every stage cleared continues at the ending.
    checkedStart_ = true;
    Ref<ProgressKeeper> keeper = FindObjectOfType<ProgressKeeper>();
    if (keeper.isAlive() && keeper->startedAllCleared()) Open();
  }
}
