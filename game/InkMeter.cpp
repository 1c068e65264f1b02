/*
 * Turns the current wall budget into a bar, a percent label and a short ink-out flash. Each late
 * frame OnLateFrame polls the stage watch, decides whether the bar shows, writes the share left to
 * the fill's right anchor and hands Flash the seconds since the ink ran out, or -1 for none. Flash
 * runs in idle frames too, because it also puts the backing's colour back and hides the marker.
 */
#include "game/InkMeter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Time.hpp"
#include "engine/ui/Graphic.hpp"
#include "game/Banner.hpp"
#include "game/UiBuild.hpp"
#include "game/wall/WallBudget.hpp"
#include "game/wall/WallManager.hpp"

using namespace eng;

namespace {
const Color kOut{1.0f, 0.22f, 0.18f, 1};
} // namespace

// A full budget reads 0 even with some length left, and the MaxLength test keeps the division off
// zero. With MaxLength 20 and 8 left the share is 0.4, which LabelFor prints as "Wall 40%".
float InkMeter::ShareLeft(const WallBudget& budget) {
  if (budget.full() || budget.MaxLength <= 0) return 0;
  return std::clamp(budget.left() / budget.MaxLength, 0.0f, 1.0f);
}

std::string InkMeter::LabelFor(float share) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Wall %d%%", static_cast<int>(std::lround(std::clamp(share, 0.0f, 1.0f) * 100)));
  return buf;
}

void InkMeter::OnLateFrame() {
  const StageFrameEvents ev = watch_.Poll();
  Ref<WallBudget> budget = WallBudget::Current();
  const bool decided = ev.state == GameManager::State::Win || ev.state == GameManager::State::Lose;
  const bool show = budget.isAlive() && !decided && !MainScreenCovered();
  if (Bar.isAlive() && Bar->activeSelf() != show) Bar->SetActive(show);
  // Cleared before inkOut is looked at, so ink running out in the same frame still starts a flash.
  if (ev.stageShown) outAt_ = -1;
  if (budget.isAlive()) {
    const float share = ShareLeft(*budget);
    if (Fill.isAlive()) Fill->SetAnchorMax(Vector2(share, Fill->anchorMax().y));
    if (Label.isAlive() && Label->text() != LabelFor(share)) Label->SetText(LabelFor(share));
  }
  const float now = Time::unscaledTime();
  if (ev.inkOut) {
    ++inkOuts_;
    outAt_ = now;
    if (Ref<WallManager> walls = watch_.wallManager(); walls.isAlive() && !walls->PointerPathes.empty())
      end_ = walls->PointerPathes.back()->position();
  }
  Flash(outAt_ >= 0 && show ? now - outAt_ : -1);
}

void InkMeter::Flash(float t) {
  const bool on = t >= 0 && t < FlashSeconds;
  // The bar's backing blinks (its fill is empty by now) at 5 Hz; its own colour comes back after.
  Ref<Graphic> back = Bar.isAlive() ? Bar->GetComponent<Graphic>() : Ref<Graphic>();
  // The colour is read once, before the first tint; read later, it could be the red.
  if (back.isAlive() && !kept_) {
    backColour_ = back->color();
    kept_ = true;
  }
  // At t = 0.05 the fraction is 0.25 and the bar is lit; at 0.15 it is 0.75 and the bar is not.
  const bool lit = on && std::fmod(t * 5.0f, 1.0f) < 0.5f;
  if (back.isAlive()) back->SetColor(lit ? kOut : backColour_);
  if (on && marker_.isNull() && Bar.isAlive())
    marker_ = Ref<RectTransform>(&ui_build::Spot(Bar->transform().root(), "InkOutMarker", 90, kOut));
  if (marker_.isAlive()) {
    Vector2 at;
    const bool seen = on && ui_build::OnScreen(end_, at);
    if (marker_->gameObject().activeSelf() != seen) marker_->gameObject().SetActive(seen);
    if (seen) {
      ui_build::CentreAt(*marker_, at);
      // A spot of light that grows and fades, twice a second.
      const float phase = std::fmod(t * 2.0f, 1.0f);
      // At t = 0.25 the phase is 0.5, which gives scale 1.0 and alpha 0.625.
      const float scale = 0.6f + 0.8f * phase;
      marker_->SetLocalScale({scale, scale, 1});
      if (Ref<Graphic> g = marker_->GetComponent<Graphic>())
        g->SetColor(Color(kOut.r, kOut.g, kOut.b, 0.9f - 0.55f * phase));
    }
  }
  flashing_ = on;
}
