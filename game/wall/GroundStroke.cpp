#include "game/wall/GroundStroke.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneQueries.hpp"
#include "engine/physics/Physics.hpp"

using namespace eng;

namespace {
bool OnGround(const Transform& t) {
  for (const Transform* p = &t; p; p = p->parent())
    if (p->gameObject().CompareTag("Ground")) return true;
  return false;
}
} // namespace

bool GroundStroke::AllowsPoint(Vector3 world) {
  const Ray down{world + Vector3(0, Height, 0), Vector3(0, -1, 0)};
  for (const RaycastHit& hit : Physics::RaycastAll(down, Height * 2, layers::kAll, false))
    if (hit.collider.isAlive() && OnGround(hit.collider->transform())) return true;
  // No ground under the point. Only off the board: is there a ground at all?
  for (const Ref<Collider>& c : FindObjectsOfType<Collider>())
    if (OnGround(c->transform())) return false;
  return true;
}
