#pragma once
// Bullet shapes and rigid bodies made from the colliders' and bodies' settings. Nothing here
// touches the Bullet world: the caller inserts and removes what it makes.
#include <memory>

#include "engine/physics/PhysicsShape.hpp"

namespace eng {

// The pose of a collider relative to its own object, centre scaled by the object's scale.
Vector3 ScaledCenter(const Collider& c);

// The collider's shape at `scale`; null when it has none (a mesh with no valid triangles). A
// plane's slab and a mesh's triangle arrays are kept in `s`, which must outlive the shape.
std::unique_ptr<btCollisionShape> BuildShape(const Collider& c, PhysicsShape& s, Vector3 scale);

// The rigid body for body entry `s` from its Rigidbody's settings and its parts' shapes, at the
// body's current pose, moving at `velocity` and `angularVelocity`. Sets `s.offset` (and
// `s.compound` for several parts).
std::unique_ptr<btRigidBody> BuildBody(PhysicsShape& s, Vector3 velocity, Vector3 angularVelocity);

} // namespace eng
