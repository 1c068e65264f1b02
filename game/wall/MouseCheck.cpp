#include "game/wall/MouseCheck.hpp"

#include "engine/core/Engine.hpp"
#include "game/wall/StrokeFilter.hpp"
#include "game/wall/WallManager.hpp"

using namespace eng;

void MouseCheck::OnPointerDown(PointerEventData& e) {
  if (!PointerIDs.empty()) return;
  for (auto& filter : FindObjectsOfType<IStrokeFilter>())
    if (!filter->AllowsStroke(e)) return; // not meant as a stroke
  PointerIDs.insert(e.pointerId);
  Ref<WallManager> manager = WallManager::Instance();
  manager->ResetPath();
  manager->AddPath(e.pointerCurrentRaycast.worldPosition);
}

void MouseCheck::OnDrag(PointerEventData& e) {
  if (!PointerIDs.contains(e.pointerId)) return;
  // Off the surface the ray hits nothing and its position is the origin: no point to draw.
  if (!e.pointerCurrentRaycast.isValid()) return;
  WallManager::Instance()->AddPath(e.pointerCurrentRaycast.worldPosition);
}

void MouseCheck::OnPointerUp(PointerEventData& e) {
  if (!PointerIDs.contains(e.pointerId)) return;
  PointerIDs.erase(e.pointerId);
  WallManager::Instance()->EndPath();
}
