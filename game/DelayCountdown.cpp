#include "game/DelayCountdown.hpp"

#include <cmath>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneQueries.hpp"
#include "game/Banner.hpp"
#include "game/MoveObject.hpp"
#include "game/StartDelay.hpp"
#include "game/UiBuild.hpp"

using namespace eng;

DelayCountdown::Badge& DelayCountdown::BadgeAt(size_t i) {
  while (badges_.size() <= i) {
    RectTransform& rt = ui_build::Spot(transform(), "Countdown" + std::to_string(badges_.size() + 1), Size,
                                       Color(0.95f, 0.45f, 0.1f, 0.92f));
    Ref<Text> label = ui_build::Label(rt, "", static_cast<int>(Size * 0.6f), Color::White());
    badges_.push_back({Ref<RectTransform>(&rt), label});
  }
  return badges_[i];
}

void DelayCountdown::OnLateFrame() {
  const StageFrameEvents ev = watch_.Poll();
  size_t used = 0;
  if (!MainScreenCovered() && (ev.state == GameManager::State::Init || ev.state == GameManager::State::Play)) {
    // Most stages have no late walker, some one: the search of the whole tree (which grows with
    // a wall's capsules, every frame of a stroke) only where there are more, for their order.
    std::vector<Ref<StartDelay>> delays;
    if (StartDelay::EnabledCount() == 1)
      delays.push_back(StartDelay::OnlyEnabled());
    else if (StartDelay::EnabledCount() > 1)
      delays = FindObjectsOfType<StartDelay>();
    for (const Ref<StartDelay>& d : delays) {
      if (!(d->Delay > 0)) continue;
      // Before play every late walker stands for its whole delay; in play only a held one counts.
      Ref<MoveObject> mover = d->GetComponent<MoveObject>();
      const bool waiting = ev.state == GameManager::State::Init && mover.isAlive() && !mover->IsMove();
      const float seconds = d->holding() ? d->remaining() : waiting ? d->Delay : 0.0f;
      if (seconds <= 0) continue;
      Vector2 at;
      if (!ui_build::OnScreen(d->transform().position() + Vector3(0, Above, 0), at)) continue;
      Badge& b = BadgeAt(used++);
      if (!b.rect.isAlive() || !b.label.isAlive()) continue;
      b.rect->gameObject().SetActive(true);
      ui_build::CentreAt(*b.rect, at);
      const std::string text = std::to_string(static_cast<int>(std::ceil(seconds - 1e-4f)));
      if (b.label->text() != text) b.label->SetText(text);
    }
  }
  for (size_t i = used; i < badges_.size(); ++i)
    if (badges_[i].rect.isAlive() && badges_[i].rect->gameObject().activeSelf())
      badges_[i].rect->gameObject().SetActive(false);
}

std::vector<std::string> DelayCountdown::shown() const {
  std::vector<std::string> out;
  for (const Badge& b : badges_)
    if (b.rect.isAlive() && b.rect->gameObject().activeSelf() && b.label.isAlive()) out.push_back(b.label->text());
  return out;
}
