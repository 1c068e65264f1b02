/*
 * Filters presses with two time marks and a set of pointer ids. AllowsStroke and OnPress both put
 * pointers in the set; the release takes them out and starts a quiet period, while OnLateFrame
 * marks when a stage appeared. NextStageSync works apart from this, hiding the next-stage button
 * whenever the state is not Win.
 */
#include "game/StrokeGuard.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/SceneQueries.hpp"
#include "engine/core/Time.hpp"
#include "engine/ui/Selectable.hpp"
#include "game/StageChanger.hpp"
#include "game/StageResult.hpp"
#include "game/wall/MouseCheck.hpp"

using namespace eng;

namespace {
bool OnSelectable(const Ref<GameObject>& g) {
  // The object hit may be a child of the button, such as its label, so the parents are searched
  // too.
  for (Transform* t = g.isAlive() ? &g->transform() : nullptr; t; t = t->parent())
    if (t->gameObject().GetComponent<Selectable>().isAlive()) return true;
  return false;
}
} // namespace

bool StrokeGuard::AllowsStroke(const PointerEventData& e) {
  const float now = Time::unscaledTime();
  Ref<StageChanger> changer = watch_.changer();
  // While a stage loads, or before the first one is in place, there is nothing to draw on.
  const bool loading = changer.isAlive() && (changer->isLoading() || changer->loadCount() == 0);
  // With SettleSeconds 0.3 and a stage shown at 10.0, a press at 10.2 is refused and one at 10.4
  // passes this test.
  const bool allowed = !loading && now - shownAt_ >= SettleSeconds && now >= quietUntil_ &&
                       !OnSelectable(e.pointerPressRaycast.gameObject);
  if (!allowed) {
    // Remembered so that its release extends the quiet time: lifting at 10.5 blocks strokes until
    // 10.8.
    nonDrawing_.insert(e.pointerId);
    ++refused_;
    Log::Debug("input", "press refused: not a stroke");
  }
  return allowed;
}

// Applies the loading and time tests of AllowsStroke without a pointer, so asking neither counts
// nor remembers a refusal.
bool StrokeGuard::settled() {
  const float now = Time::unscaledTime();
  Ref<StageChanger> changer = watch_.changer();
  return !(changer.isAlive() && (changer->isLoading() || changer->loadCount() == 0)) &&
         now - shownAt_ >= SettleSeconds && now >= quietUntil_;
}

void StrokeGuard::OnEnable() {
  subscription_ = EventSystem::Get().onPress.Subscribe([this](const PointerPressEvent& p) { OnPress(p); });
}

void StrokeGuard::OnDisable() {
  if (subscription_) subscription_->Dispose();
  subscription_.reset();
}

void StrokeGuard::OnPress(const PointerPressEvent& p) {
  if (p.kind == PointerPressEvent::Kind::Down) {
    if (OnSelectable(p.pressed) || OnSelectable(p.hit)) nonDrawing_.insert(p.pointerId);
    return;
  }
  // Erasing finds nothing for a pointer that was allowed to draw, so an ordinary stroke's release
  // starts no quiet time.
  if (nonDrawing_.erase(p.pointerId) > 0) quietUntil_ = p.time + SettleSeconds;
}

void StrokeGuard::OnLateFrame() {
  const StageFrameEvents ev = watch_.Poll();
  if (!ev.stageShown) return;
  shownAt_ = Time::unscaledTime();
  // A pointer held down from the old stage must not end a stroke on the new one when it lifts.
  for (Ref<MouseCheck>& m : FindObjectsOfType<MouseCheck>()) m->PointerIDs.clear();
}

void NextStageSync::OnLateFrame() {
  const StageFrameEvents ev = watch_.Poll();
  if (ev.state == GameManager::State::Win) return;
  if (!show_.isAlive()) show_ = FindObjectOfType<ShowNextStage>();
  if (show_.isAlive() && show_->ButtonNextStage.isAlive() && show_->ButtonNextStage->gameObject().activeSelf())
    show_->ButtonNextStage->gameObject().SetActive(false);
}
