/*
 * Answers the event system's raycasts with the front graphic that the interface system finds under
 * the point.
 */
#include "engine/ui/UiRaycaster.hpp"

#include <vector>

#include "engine/ui/Graphic.hpp"
#include "engine/ui/UiSystem.hpp"

namespace eng {

bool UiRaycaster::Raycast(Vector2 screenPoint, RaycastResult& hit) {
  UiSystem* ui = UiSystem::Find();
  if (!ui) return false;
  std::vector<UiRaycastHit> hits;
  ui->Raycast(screenPoint, hits);
  if (hits.empty()) return false;
  // UiSystem::Raycast lists hits front first.
  const UiRaycastHit& h = hits.front();
  hit.gameObject = h.graphic->gameObjectRef();
  hit.module = this;
  hit.distance = h.distance;
  hit.worldPosition = h.worldPosition;
  // Local -Z, the normal UIVertex also defaults to, turned into world space.
  hit.worldNormal = h.graphic->transform().rotation() * Vector3(0, 0, -1);
  hit.screenPosition = screenPoint;
  hit.sortOrder = sortOrder();
  hit.depth = 0;
  return true;
}

} // namespace eng
