#pragma once
// Ray casts against the Bullet world's collision objects, filtered by layer and trigger flag.
// They see the poses as last placed: the caller syncs the transforms first if it needs to.
#include <vector>

#include "engine/physics/PhysicsShape.hpp"

namespace eng {

// Every collider the ray hits within maxDistance, nearest first.
std::vector<RaycastHit> RaycastWorld(btCollisionWorld& world, const Ray& ray, float maxDistance, int layerMask,
                                     bool hitTriggers);

} // namespace eng
