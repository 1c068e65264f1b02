/*
 * Turns polled game state into one-shot events: Poll compares the live singletons with the values
 * kept from its previous call, then stores the new ones. A change is reported to one caller only,
 * so components that watch need a StageWatch of their own.
 */
#include "game/StageWatch.hpp"

#include "engine/core/SceneQueries.hpp"
#include "game/BreakableObject.hpp"
#include "game/StageChanger.hpp"
#include "game/wall/WallBudget.hpp"
#include "game/wall/WallManager.hpp"

using namespace eng;

namespace {
template <typename T>
Ref<T> Cached(Ref<T>& cache) {
  if (!cache.isAlive()) cache = FindObjectOfType<T>();
  return cache;
}
} // namespace

Ref<GameManager> StageWatch::manager() { return Cached(manager_); }
Ref<StageChanger> StageWatch::changer() { return Cached(changer_); }
Ref<WallManager> StageWatch::wallManager() { return Cached(wall_); }

StageFrameEvents StageWatch::Poll() {
  StageFrameEvents ev;
  if (Ref<StageChanger> c = changer()) {
    ev.stageNo = c->stageNo();
    if (c->loadCount() != loads_) {
      // The baselines are cleared before the comparisons below, so the new stage's points and
      // breaks count from zero.
      loads_ = c->loadCount();
      ev.stageShown = true;
      points_ = 0;
      stroked_ = false;
      broken_ = 0;
      full_ = false;
    }
  }
  {
    Ref<WallBudget> budget = WallBudget::Current();
    const bool full = budget.isAlive() && budget->full();
    ev.inkOut = full && !full_;
    full_ = full;
  }
  if (Ref<WallManager> w = wallManager()) {
    const size_t n = w->PointerPathes.size();
    // Going from 3 points to 5 reports 2; a drop reports nothing and just lowers the baseline.
    if (n > points_) ev.strokePoints = static_cast<int>(n - points_);
    points_ = n;
    // EndDraw also counts, so a stroke whose points no poll saw still reports its start, once per
    // load.
    if (!stroked_ && (n > 0 || w->EndDraw())) {
      stroked_ = true;
      ev.strokeStarted = true;
    }
  }
  if (Ref<GameManager> g = manager()) {
    int broken = 0;
    if (auto* list = g->breakableObjects())
      for (auto& b : *list)
        if (b.isAlive() && b->IsBreak()) ++broken;
    if (broken > broken_) ev.breaks = broken - broken_;
    broken_ = broken;
    ev.state = g->StateType();
    if (ev.state != state_) {
      ev.won = ev.state == GameManager::State::Win;
      ev.lost = ev.state == GameManager::State::Lose;
      state_ = ev.state;
    }
  }
  return ev;
}
