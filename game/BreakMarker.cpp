/*
 * Puts a pulsing mark on screen over each target that has newly broken. Every late frame polls the
 * stage events, scans for broken targets when breaks are reported, then places, pulses and fades
 * the marks by their age in unscaled time. Marks that have run out are kept hidden and reused.
 */
#include "game/BreakMarker.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.hpp"
#include "engine/ui/Graphic.hpp"
#include "game/Banner.hpp"
#include "game/BreakableObject.hpp"
#include "game/UiBuild.hpp"

using namespace eng;

void BreakMarker::OnLateFrame() {
  const StageFrameEvents ev = watch_.Poll();
  const float now = Time::unscaledTime();
  if (ev.stageShown) {
    seen_.clear();
    // A start this far back makes the age exceed Seconds, so the loop below hides the mark and a
    // later break can reuse it.
    for (Mark& m : marks_) m.since = -1e9f; // a new try: old marks go
  }
  if (ev.breaks > 0)
    if (Ref<GameManager> gm = watch_.manager(); gm.isAlive() && gm->breakableObjects())
      for (const Ref<BreakableObject>& b : *gm->breakableObjects()) {
        if (!b.isAlive() || !b->IsBreak()) continue;
        const Ref<Object> key = b;
        if (std::find(seen_.begin(), seen_.end(), key) != seen_.end()) continue;
        // Remembered until the next stage is shown, so a later break doesn't restart this target's
        // mark.
        seen_.push_back(key);
        Mark* free = nullptr;
        for (Mark& m : marks_)
          if (now - m.since >= Seconds) free = &m;
        if (!free) {
          RectTransform& rt = ui_build::Spot(transform(), "BreakMark" + std::to_string(marks_.size() + 1), Size,
                                             Color(1, 0.15f, 0.1f, 0.6f));
          marks_.push_back({Ref<RectTransform>(&rt), Vector3(0), 0});
          // Taken after the push_back, which may move the vector's elements.
          free = &marks_.back();
        }
        free->at = b->transform().position();
        free->since = now;
      }
  const bool covered = MainScreenCovered();
  for (Mark& m : marks_) {
    if (!m.rect.isAlive()) continue;
    const float t = now - m.since;
    Vector2 at;
    const bool show = t >= 0 && t < Seconds && !covered && ui_build::OnScreen(m.at, at);
    if (m.rect->gameObject().activeSelf() != show) m.rect->gameObject().SetActive(show);
    if (!show) continue;
    ui_build::CentreAt(*m.rect, at);
    // Pulses three times a second-and-a-bit, fading over the last half second.
    const float pulse = 0.5f + 0.5f * std::sin(t * 7.0f);
    const float scale = 0.55f + 0.45f * pulse;
    m.rect->SetLocalScale({scale, scale, 1});
    // With Seconds at 3, fade stays 1 until t = 2.5, then is 0.5 at t = 2.75.
    const float fade = std::clamp((Seconds - t) / 0.5f, 0.0f, 1.0f);
    if (Ref<Graphic> g = m.rect->GetComponent<Graphic>()) g->SetColor(Color(1, 0.15f, 0.1f, (0.35f + 0.4f * pulse) * fade));
  }
}

std::vector<Vector3> BreakMarker::marked() const {
  std::vector<Vector3> out;
  for (const Mark& m : marks_)
    if (m.rect.isAlive() && m.rect->gameObject().activeSelf()) out.push_back(m.at);
  return out;
}
