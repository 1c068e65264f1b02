#pragma once
// Rigid bodies, colliders, contacts and ray casts, simulated by Bullet in the engine's fixed step.
//
// - A collider on an object with no Rigidbody in itself or its ancestors is static.
// - Colliders on a rigid body's object (and on descendants without a body of their own) move
//   with that body; a trigger collider reports entries and takes no part in the collision
//   response.
// - Contacts are collected after each physics step and delivered on the main thread to every
//   component of both objects (OnContactBegin/Stay/End, OnTriggerBegin/Stay/End).
// - Two colliders without rigid bodies never report anything to each other; a trigger reports
//   when at least one side has a rigid body (kinematic included); a collision needs at least one
//   dynamic body. Layers that the project's collision matrix separates never touch.
// - A collider that is switched off, or whose object is inactive or destroyed, leaves the world
//   at once: it reports nothing and blocks nothing.
#include <cstdint>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"

namespace eng {

class Rigidbody;
class PhysicsWorld;
struct PhysicsShape; // Bullet's side of a collider

enum class RigidbodyConstraints : uint32_t {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints v, RigidbodyConstraints f) {
  return (static_cast<uint32_t>(v) & static_cast<uint32_t>(f)) == static_cast<uint32_t>(f);
}

// What a collider is, so the physics world builds its shape without asking each type in turn.
enum class ColliderKind : uint8_t { Box, Sphere, Capsule, Plane, Mesh };

// The base of every collider. Its layer is its object's layer; its enable switch is the
// component's (SetEnabled).
class Collider : public Component {
public:
  ~Collider() override;

  bool isTrigger = false;
  float Friction = 0.6f;   // 0..1
  float Bounciness = 0.0f; // 0..1

  void SetTrigger(bool on);
  int layer() const;
  // The body this collider moves with (on its object or the nearest ancestor); empty when static.
  Ref<Rigidbody> attachedRigidbody() const;
  // World-space box around the collider (as the physics world sees it; zero before it is added).
  Bounds bounds() const;
  virtual ColliderKind kind() const = 0;

  // Internal: the physics world's record; rebuilt when a shape setting changes.
  PhysicsShape* shapeState() const { return shape_; }
  void MarkShapeDirty();

protected:
  bool declaresNoPerStepCalls() const override; // the shapes below, as they are
  Collider() = default;                         // only its shapes are placed on objects
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroyed() override;
  void OnTransformParentChanged() override;

private:
  friend class PhysicsWorld;
  PhysicsShape* shape_ = nullptr;
};

// A box of `size` around `center` (local units).
class BoxCollider : public Collider {
public:
  ColliderKind kind() const override { return ColliderKind::Box; }
  Vector3 center{0};
  Vector3 size{1};
  void SetCenter(Vector3 c);
  void SetSize(Vector3 s);
};

class SphereCollider : public Collider {
public:
  ColliderKind kind() const override { return ColliderKind::Sphere; }
  Vector3 center{0};
  float radius = 0.5f;
  void SetCenter(Vector3 c);
  void SetRadius(float r);
};

// An upright pill: `height` is the whole length, caps included (at least 2 × radius);
// `direction` is the local axis it lies along: 0 = x, 1 = y (default), 2 = z.
class CapsuleCollider : public Collider {
public:
  ColliderKind kind() const override { return ColliderKind::Capsule; }
  Vector3 center{0};
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;
  void SetCenter(Vector3 c);
  void SetRadius(float r);
  void SetHeight(float h);
  void SetDirection(int axis); // 0, 1 or 2; others raise ArgumentError
};

// Static ground: a flat rectangle through the object's origin, facing local +y, `size` local
// units wide (x) and deep (z), as thick as `thickness` below its surface. Also a source of walkable
// geometry for the navigation mesh.
class PlaneCollider : public Collider {
public:
  ColliderKind kind() const override { return ColliderKind::Plane; }
  Vector2 size{10, 10};
  float thickness = 1.0f;
};

// A static triangle mesh (ground, ramps, scenery). Triangles are index triples into `vertices`,
// in local units. On a dynamic body a mesh collider is refused (logged) and takes no part.
class MeshCollider : public Collider {
public:
  ColliderKind kind() const override { return ColliderKind::Mesh; }
  std::vector<Vector3> vertices;
  std::vector<int> triangles;
  void SetMesh(std::vector<Vector3> verts, std::vector<int> tris);
};

class Rigidbody : public Component {
public:
  ~Rigidbody() override;

  float mass = 1.0f;
  bool isKinematic = false;
  bool useGravity = true;
  float drag = 0.0f; // linear damping, 1/s
  float angularDrag = 0.05f;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;

  // World units per second; readable and writable at any time (a write wakes the body).
  Vector3 velocity() const;
  void SetVelocity(Vector3 v);
  // Radians per second about each world axis.
  Vector3 angularVelocity() const;
  void SetAngularVelocity(Vector3 w);
  void SetKinematic(bool on);
  void SetUseGravity(bool on);
  void SetConstraints(RigidbodyConstraints c);
  void SetMass(float m);
  bool freezeRotation() const { return HasFlag(constraints, RigidbodyConstraints::FreezeRotation); }
  void SetFreezeRotation(bool on);
  Vector3 position() const;     // the body's pose, as of the last physics step
  void AddForce(Vector3 force); // newtons, applied over the next step
  void MovePosition(Vector3 p); // kinematic bodies: moves during the next step

  PhysicsShape* bodyState() const { return body_; }

protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroyed() override;

private:
  friend class PhysicsWorld;
  void Changed();
  PhysicsShape* body_ = nullptr;
  Vector3 velocity_{0}, angularVelocity_{0}; // held while the body is out of the world
};

struct ContactPoint {
  Vector3 point{0};  // world position
  Vector3 normal{0}; // from the other collider toward this one
  float separation = 0;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// One side's view of a contact: `collider` and `gameObject` are the other side.
struct Collision {
  Ref<Collider> collider;
  Ref<GameObject> gameObject;
  Ref<Rigidbody> rigidbody; // the other side's body, empty when static
  Ref<Collider> thisCollider;
  std::vector<ContactPoint> contacts;
  Vector3 relativeVelocity{0}; // other minus this, world units per second
  Transform& transform() const;
  int contactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int i) const { return contacts.at(static_cast<size_t>(i)); }
};

struct RaycastHit {
  Vector3 point{0};
  Vector3 normal{0};
  float distance = 0;
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody() const { return collider ? collider->attachedRigidbody() : Ref<Rigidbody>(); }
  Transform* transform() const { return collider ? &collider->transform() : nullptr; }
};

namespace layers {
inline constexpr int kAll = -1; // DefaultRaycastLayers
}

class Physics {
public:
  // The first collider the ray hits within maxDistance among the layers of `layerMask` (bit per
  // layer). Triggers are hit unless `hitTriggers` is false.
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kMaxFloat, int layerMask = layers::kAll,
                      bool hitTriggers = true);
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kMaxFloat, int layerMask = layers::kAll,
                                            bool hitTriggers = true);
  static Vector3 gravity();
  static void SetGravity(Vector3 g);
  // Runs the collision detection now for colliders moved since the last step (tests, tools).
  static void SyncTransforms();
};

void RegisterPhysicsTypes();

} // namespace eng
