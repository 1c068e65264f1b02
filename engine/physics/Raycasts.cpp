/*
 * Casts a ray through the Bullet world and turns what it meets into a sorted list of engine hits.
 * RaycastWorld trims the ray to the world's extent and runs Bullet's test; RayFilter maps each
 * reported object to its collider, drops those that the layer mask or trigger flag excludes, and
 * stores the rest as fractions of the trimmed ray.
 */
#include "engine/physics/Raycasts.hpp"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.hpp"

namespace eng {

namespace {
struct RayFilter : btCollisionWorld::RayResultCallback {
  int mask;
  bool triggers;
  bool all;
  btVector3 from, to;
  struct Hit {
    btScalar fraction;
    btVector3 normal;
    Collider* collider;
  };
  std::vector<Hit> hits;
  RayFilter(int m, bool t, bool a, btVector3 f, btVector3 e) : mask(m), triggers(t), all(a), from(f), to(e) {}
  // Replaces Bullet's own group and mask test; layers are checked per collider in addSingleResult.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    return o->getUserPointer() != nullptr;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    auto* e = static_cast<PhysicsShape*>(r.m_collisionObject->getUserPointer());
    // For a compound shape Bullet passes the child's index in m_triangleIndex.
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = e->isBody ? e->ColliderAt(child) : e->collider;
    if (!c) return m_closestHitFraction;
    int layer = c->gameObject().layer();
    // A mask of 5 lets layer 2 through (5 >> 2 is 1) but not layer 1 (5 >> 1 is 2, lowest bit 0).
    if (layer < 0 || layer > 31 || !((static_cast<uint32_t>(mask) >> layer) & 1u)) return m_closestHitFraction;
    if (c->isTrigger && !triggers) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hits.push_back({r.m_hitFraction, n, c});
    m_collisionObject = r.m_collisionObject;
    // Left unchanged when all hits are wanted, so that farther objects are still tested.
    if (!all) m_closestHitFraction = r.m_hitFraction;
    return all ? m_closestHitFraction : r.m_hitFraction;
  }
};
} // namespace

std::vector<RaycastHit> RaycastWorld(btCollisionWorld& world, const Ray& ray, float maxDistance, int layerMask,
                                     bool hitTriggers) {
  std::vector<RaycastHit> out;
  float len = glm::length(ray.direction);
  // Written as negations so that NaN is turned away too, along with a zero direction.
  if (!(len > 0) || !std::isfinite(len) || !(maxDistance > 0)) return out;
  Vector3 dir = ray.direction / len;
  // A ray far longer than the world loses precision in Bullet's hit fraction: stop it just past
  // the farthest object.
  btVector3 mn, mx;
  world.getBroadphase()->getBroadphaseAabb(mn, mx);
  // Distance to the box's centre, plus half its diagonal, plus 1: 10 units away with a diagonal of
  // 6 gives 14.
  float reach = glm::length(ray.origin - FromBt((mn + mx) * 0.5f)) + glm::length(FromBt(mx - mn)) * 0.5f + 1.0f;
  if (!std::isfinite(reach)) reach = 1e6f;
  float dist = std::min(maxDistance, reach);
  btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * dist);
  RayFilter cb(layerMask, hitTriggers, true, from, to);
  // The default sub-simplex cast misses boxes from a few units away; GJK does not.
  cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  world.rayTest(from, to, cb);
  for (auto& h : cb.hits) {
    RaycastHit hit;
    // Fractions refer to the trimmed length: 0.5 of 14 is 7 units.
    hit.distance = h.fraction * dist;
    hit.point = ray.origin + dir * hit.distance;
    hit.normal = glm::normalize(FromBt(h.normal));
    hit.collider = Ref<Collider>(h.collider);
    out.push_back(hit);
  }
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
  return out;
}

} // namespace eng
