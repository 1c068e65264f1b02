#include "game/SurvivalClock.hpp"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.hpp"
#include "engine/core/SceneQueries.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/ui/Canvas.hpp"
#include "game/Banner.hpp"
#include "game/BreakableObject.hpp"
#include "game/MoveObject.hpp"
#include "game/StageChanger.hpp"
#include "game/UiBuild.hpp"
#include "game/wall/WallBudget.hpp"
#include "toolkit/RoundRect.hpp"

using namespace eng;

namespace {
constexpr int kUiLayer = 5;
// Under the stage's title, where the wall meter sits while drawing (canvas units).
constexpr float kBelowTitle = -100;
const Vector2 kSize{240, 80};
// Beside the wall meter while both show (the meter is 420 wide, centred).
constexpr float kBesideMeter = 340;
} // namespace

std::string SurvivalClock::LabelFor(float left) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Time %d", static_cast<int>(std::ceil(std::max(0.0f, left))));
  return buf;
}

bool SurvivalClock::PlayingThisStage(const GameManager& gm) const {
  if (gm.StateType() != GameManager::State::Play) return false;
  // While a stage is being replaced the game manager still plays the old one: no clock runs.
  if (changer_.isAlive())
    return !changer_->isLoading() && changer_->loadedStage() == gameObject().scene();
  return true;
}

void SurvivalClock::OnFrame() {
  if (!(Seconds > 0)) return;
  if (!manager_.isAlive()) manager_ = FindObjectOfType<GameManager>();
  if (!changer_.isAlive()) changer_ = FindObjectOfType<StageChanger>();
  running_ = false;
  if (!manager_.isAlive()) return;
  GameManager& gm = *manager_;
  if (gm.StateType() == GameManager::State::Init) {
    started_ = expired_ = false;
    left_ = Seconds;
    return;
  }
  if (!PlayingThisStage(gm)) return;
  if (!started_) {
    started_ = true;
    left_ = Seconds;
  }
  running_ = true;
  left_ = std::max(0.0f, left_ - Time::deltaTime());
  if (left_ <= 0) Expire(gm);
}

void SurvivalClock::Expire(GameManager& gm) {
  // A broken target loses the stage: the game manager's loss check decides that.
  if (auto* targets = gm.breakableObjects())
    for (auto& b : *targets)
      if (b.isAlive() && b->IsBreak()) return;
  if (!expired_) {
    expired_ = true;
    Log::Info("Survived the clock: every walker is held at rest");
  }
  // Every frame until the game manager has declared the win: a walker released later (a start
  // delay) must not walk again.
  if (auto* walkers = gm.moveObjects())
    for (auto& m : *walkers) {
      if (!m.isAlive()) continue;
      m->SetIsMove(false);
      m->IsStop = true;
    }
}

void SurvivalClock::BuildDisplay() {
  // The main screen's top bar (the title's backing sits in it), else a canvas of the clock's own.
  Transform* bar = nullptr;
  Ref<StageTitle> title = FindObjectOfType<StageTitle>();
  if (title.isAlive() && title->Label.isAlive())
    if (Transform* backing = title->Label->transform().parent()) bar = backing->parent();
  if (!bar) {
    Ref<GameObject> canvasObject = GameObject::Create("SurvivalClockCanvas");
    canvasObject->SetLayer(kUiLayer);
    canvasObject->transform().SetParent(&transform(), false);
    Ref<Canvas> canvas = canvasObject->AddComponent<Canvas>();
    canvas->sortingOrder = 5;
    Ref<CanvasScaler> scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;
    canvas->UpdatePlacement();
    bar = &ui_build::Rect(canvas->rectTransform(), "TopBand", {0.5f, 1}, {0, -195}, {900, 201});
    ownCanvas_ = true;
    display_ = canvasObject;
  }
  RectTransform& rect = ui_build::Rect(*bar, "SurvivalClock", {0.5f, 1}, {0, kBelowTitle}, kSize);
  rect.SetPivot({0.5f, 1});
  Ref<Quorvel::RoundRect> backing = rect.gameObject().AddComponent<Quorvel::RoundRect>();
  backing->Round = 40;
  backing->SetColor({0.55f, 0.12f, 0.12f, 0.8f});
  backing->raycastTarget = false;
  label_ = ui_build::Label(rect, LabelFor(Seconds), 46, Color::White());
  if (!ownCanvas_) display_ = rect.gameObjectRef();
}

void SurvivalClock::OnLateFrame() {
  if (!(Seconds > 0)) return;
  if (!label_.isAlive()) BuildDisplay();
  if (!label_.isAlive()) return;
  GameObject& shown = label_->transform().parent()->gameObject();
  const GameManager::State state =
      manager_.isAlive() ? manager_->StateType() : GameManager::State::Init;
  bool show = !MainScreenCovered();
  if (changer_.isAlive()) show = show && !changer_->isLoading() && changer_->loadedStage() == gameObject().scene();
  float x = 0;
  if (state == GameManager::State::Init) {
    // Before the lift: the whole length, beside the wall meter, not over the first stage's hint.
    if (!hint_.isAlive()) hint_ = FindObjectOfType<FirstStageHint>();
    if (!meter_.isAlive()) meter_ = FindObjectOfType<WallBudgetMeter>();
    if (hint_.isAlive() && hint_->Target.isAlive() && hint_->Target->activeInHierarchy()) show = false;
    if (meter_.isAlive() && meter_->Bar.isAlive() && meter_->Bar->activeInHierarchy()) x = kBesideMeter;
  } else if (state != GameManager::State::Play) {
    show = false;
  }
  if (show) {
    auto& rect = dynamic_cast<RectTransform&>(shown.transform());
    if (rect.anchoredPosition().x != x) rect.SetAnchoredPosition({x, kBelowTitle});
    const std::string text = LabelFor(state == GameManager::State::Init ? Seconds : left_);
    if (label_->text() != text) label_->SetText(text);
  }
  if (shown.activeSelf() != show) shown.SetActive(show);
}

void SurvivalClock::OnDestroyed() {
  // The element in the main screen's bar outlives the stage otherwise.
  if (display_.isAlive() && !ownCanvas_) Object::Destroy(display_);
}
