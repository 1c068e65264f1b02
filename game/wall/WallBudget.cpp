/*
 * Meters the stroke's length against the stage's limit. The first point resets the count, and an
 * accepted segment is added as the answer is given, so a point accepted here must then join the
 * path.
 */
#include "game/wall/WallBudget.hpp"

#include <algorithm>

#include "engine/core/GameObject.hpp"
#include "game/wall/EnabledList.hpp"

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
  // With MaxLength 10 and 8 used, a segment of 3 is refused and sets full_, so a later segment of
  // 1 is refused too.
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
