#include "game/wall/WallBudget.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/core/GameObject.hpp"
#include "game/wall/EnabledList.hpp"
#include "game/wall/WallManager.hpp"

using namespace eng;

void WallBudget::OnEnable() { EnabledList<WallBudget>::Join(this); }
void WallBudget::OnDisable() { EnabledList<WallBudget>::Leave(this); }

bool WallBudget::Accepts(const std::vector<SplineNodePtr>& path, Vector3 point) {
  if (path.empty()) {
    used_ = 0;
    full_ = false;
    return true;
  }
  if (full_) return false;
  if (MaxLength <= 0) return true;
  const float segment = glm::length(point - path.back()->position());
  if (used_ + segment > MaxLength) {
    full_ = true;
    return false;
  }
  used_ += segment;
  return true;
}

float WallBudget::left() const { return MaxLength > 0 ? std::max(0.0f, MaxLength - used_) : 0.0f; }

Ref<WallBudget> WallBudget::Current() {
  Ref<WallBudget> b = EnabledList<WallBudget>::First();
  return b.isAlive() && b->MaxLength > 0 ? b : Ref<WallBudget>();
}

bool WallBudget::Allows(const std::vector<SplineNodePtr>& path, Vector3 point) {
  Ref<WallBudget> b = Current();
  return b.isNull() || b->Accepts(path, point);
}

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
