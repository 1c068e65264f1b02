#include "game/wall/MouseCheck.hpp"

#include "engine/core/SceneQueries.hpp"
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
  if (OnGround(e.pointerCurrentRaycast.worldPosition)) manager->AddPath(e.pointerCurrentRaycast.worldPosition);
}

bool MouseCheck::OnGround(Vector3 point) const {
  for (auto& filter : FindObjectsOfType<IStrokePointFilter>())
    if (!filter->AllowsPoint(point)) return false;
  return true;
}

void MouseCheck::OnDrag(PointerEventData& e) {
  if (!PointerIDs.contains(e.pointerId)) return;
  // Only a ray that hits this surface gives a point on the ground: off it the ray hits nothing
  // (position: the origin), and over a button it hits the button, whose position is in the
  // canvas's units (pixels for an overlay), far off the stage.
  if (!HitsSurface(e.pointerCurrentRaycast) || !OnGround(e.pointerCurrentRaycast.worldPosition)) return;
  WallManager::Instance()->AddPath(e.pointerCurrentRaycast.worldPosition);
}

bool MouseCheck::HitsSurface(const RaycastResult& hit) const {
  const GameObject* g = hit.gameObject.TryGet();
  return g && g->transform().IsChildOf(transform());
}

void MouseCheck::OnPointerUp(PointerEventData& e) {
  if (!PointerIDs.contains(e.pointerId)) return;
  PointerIDs.erase(e.pointerId);
  WallManager::Instance()->EndPath();
}
