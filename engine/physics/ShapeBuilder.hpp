#pragma once
// Bullet shapes and rigid bodies made from the colliders' and bodies' settings. Nothing here
// touches the Bullet world: the caller inserts and removes what it makes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/physics/PhysicsShape.hpp"

namespace eng {

// Boxes, spheres and capsules of one size share one Bullet shape: a wall's thousands of capsules
// are alike, and one shape for all of them is an allocation fewer per collider and memory read
// once instead of once per collider. Bullet only reads a shape that objects share (nothing here
// sets a shape's scaling or margin). A shape lives while an entry holds it.
class SharedShapes {
public:
  enum class Kind : uint8_t { Box, Sphere, CapsuleX, CapsuleY, CapsuleZ };
  std::shared_ptr<btCollisionShape> Get(Kind kind, float a, float b = 0, float c = 0);

private:
  struct Key {
    Kind kind;
    float a, b, c;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  std::unordered_map<Key, std::weak_ptr<btCollisionShape>, KeyHash> shapes_;
  size_t pruneAt_ = 64; // sizes no longer used are forgotten when the table reaches this
};

// The pose of a collider relative to its own object, centre scaled by the object's scale.
Vector3 ScaledCenter(const Collider& c);

// The collider's shape at `scale`; null when it has none (a mesh with no valid triangles). A
// plane's slab and a mesh's triangle arrays are kept in `s`, which must outlive the shape. Boxes,
// spheres and capsules come from `shared`.
std::shared_ptr<btCollisionShape> BuildShape(const Collider& c, PhysicsShape& s, Vector3 scale,
                                             SharedShapes& shared);

// The rigid body for body entry `s` from its Rigidbody's settings and its parts' shapes, at the
// body's current pose, moving at `velocity` and `angularVelocity`. Sets `s.offset` (and
// `s.compound` for several parts).
std::unique_ptr<btRigidBody> BuildBody(PhysicsShape& s, Vector3 velocity, Vector3 angularVelocity);

} // namespace eng
