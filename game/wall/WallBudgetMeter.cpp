#include "game/wall/WallBudgetMeter.hpp"

#include <cstdio>

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneQueries.hpp"
#include "game/wall/WallBudget.hpp"
#include "game/wall/WallManager.hpp"

using namespace eng;

std::string WallBudgetMeter::LabelFor(float left) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Wall %.1f", left);
  return buf;
}

void WallBudgetMeter::OnFrame() {
  Ref<WallBudget> budget = WallBudget::Current();
  if (!walls_.isAlive()) walls_ = FindObjectOfType<WallManager>();
  // Shown while the wall can be drawn: once the finger has lifted the budget no longer matters,
  // and the result display takes the room.
  const bool drawing = !walls_.isAlive() || !walls_->EndDraw();
  if (Bar.isAlive()) Bar->SetActive(budget.isAlive() && drawing);
  if (budget.isNull()) return;
  const float left = budget->left();
  if (Fill.isAlive()) Fill->SetAnchorMax(Vector2(left / budget->MaxLength, Fill->anchorMax().y));
  if (Label.isAlive() && Label->text() != LabelFor(left)) Label->SetText(LabelFor(left));
}
