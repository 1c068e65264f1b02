/*
 * Drives a stage through its states: ClearStage sets Init, the end of the stroke sets Play, and
 * the per-frame checks set Win or Lose. InitialStage collects the walkers and targets that the
 * other methods work on, so it must run again after each stage change. Destinations are refreshed
 * in every state, before the checks.
 */
#include "game/GameManager.hpp"

#include "engine/core/Log.hpp"
#include "game/BreakableObject.hpp"
#include "game/MoveObject.hpp"
#include "game/wall/WallManager.hpp"

using namespace eng;

void GameManager::OnCreate() {
  SingletonComponent::OnCreate();
  // A second instance stops here; subscribed too, it would start play along with the real one.
  if (!Instance().Is(this)) return;
  AddTo(WallManager->OnEndDrawAsObservable().Where([](const bool& v) { return v; }).Subscribe([this](const bool&) {
    OnStartPlay();
  }),
        *this);
}

void GameManager::OnFrame() {
  SetMoveDir();
  if (stateType_ == State::Play) {
    CheckGameClear();
    CheckGameOver(); // runs whatever the clear check did: both can fire in one frame
  }
}

void GameManager::ClearStage() {
  stateType_ = State::Init;
  WallManager->ClearStage();
}

void GameManager::InitialStage() {
  MoveObjects = FindObjectsOfType<MoveObject>();
  BreakableObjects = FindObjectsOfType<BreakableObject>();
  for (auto& m : *MoveObjects) m->Reset();
}

void GameManager::WillStopStage() {
  if (!MoveObjects) return;
  for (auto& m : *MoveObjects) m->End();
}

void GameManager::SetMoveDir() {
  if (!BreakableObjects || !MoveObjects || MoveObjects->empty()) return;
  for (auto& m : *MoveObjects) {
    Ref<BreakableObject> best;
    float bestDistance = kMaxFloat;
    Vector3 p = m->transform().position();
    for (auto& b : *BreakableObjects) {
      // Broken targets are passed over, so a walker turns to the nearest one still whole, or to no
      // target when none is left.
      if (b->IsBreak()) continue;
      float d = math::SqrMagnitude(p - b->transform().position());
      if (d < bestDistance) {
        best = b;
        bestDistance = d;
      }
    }
    if (best.isAlive())
      m->SetTargetPosition(best->transform().position());
    else
      m->SetNoTarget();
  }
}

// Play is won once every walker has stopped. With no walkers nothing clears the flag, so the first
// frame of play wins.
void GameManager::CheckGameClear() {
  // A stroke that ends before the first stage is collected finds no lists: they count as empty.
  bool allStopped = true;
  if (MoveObjects)
    for (auto& m : *MoveObjects) allStopped = m->IsStop && allStopped; // every object is visited
  if (!allStopped) return;
  Log::Info("Stage Clear!");
  stateType_ = State::Win;
  if (MoveObjects)
    for (auto& m : *MoveObjects) m->SetIsMove(false);
  Ref<StageSceneManager> stage = FindObjectOfType<StageSceneManager>();
  if (stage.isAlive()) stage->Hanabi->SetActive(true);
}

// One broken target is enough to lose. As this runs after the clear check, a target broken in the
// frame the last walker stops leaves the state at Lose.
void GameManager::CheckGameOver() {
  if (!BreakableObjects) return;
  for (auto& b : *BreakableObjects) {
    if (b->IsBreak()) {
      Log::Info("Stage Game Over!");
      stateType_ = State::Lose;
      return;
    }
  }
}

// Targets take their start positions before the walkers are started, and the state changes last.
void GameManager::OnStartPlay() {
  if (BreakableObjects)
    for (auto& b : *BreakableObjects) b->InitStartPosition();
  if (MoveObjects)
    for (auto& m : *MoveObjects) m->StartMove();
  stateType_ = State::Play;
}
