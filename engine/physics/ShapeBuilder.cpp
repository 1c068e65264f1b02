/*
 * Turns collider settings into Bullet shapes, and a body entry into a Bullet rigid body.
 * BuildShape picks a builder by collider kind: boxes, spheres and capsules come from the shared
 * table, while planes and meshes keep their supporting data in the PhysicsShape entry. BuildBody
 * reads its parts' shapes from their shapeState(), so those must be built first, and it stores the
 * offset that ties the Bullet body to the Rigidbody's transform. Sizes use the absolute scale;
 * centres and mesh vertices keep its sign.
 */
#include "engine/physics/ShapeBuilder.hpp"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.hpp"

namespace eng {

// The signed scale carries a centre to the other side of a mirrored object: x 1 at scale -2 gives
// -2. Rotation is not applied here; callers multiply the result into the object's pose.
Vector3 ScaledCenter(const Collider& c) {
  Vector3 s = c.transform().lossyScale();
  switch (c.kind()) {
  case ColliderKind::Box:
    return static_cast<const BoxCollider&>(c).center * s;
  case ColliderKind::Sphere:
    return static_cast<const SphereCollider&>(c).center * s;
  case ColliderKind::Capsule:
    return static_cast<const CapsuleCollider&>(c).center * s;
  // Planes and meshes add no centre: PlaneShape lowers its slab inside a compound, and mesh
  // vertices are already relative to the object.
  case ColliderKind::Plane:
  case ColliderKind::Mesh:
    break;
  }
  return Vector3(0);
}

namespace {

std::shared_ptr<btCollisionShape> BoxShape(const BoxCollider& b, Vector3 as, SharedShapes& shared) {
  // Bullet takes half extents: size 2 at scale 3 gives 3. The floor keeps a zero size from making
  // a flat box.
  Vector3 h = glm::max(glm::abs(b.size) * as * 0.5f, Vector3(1e-4f));
  return shared.Get(SharedShapes::Kind::Box, h.x, h.y, h.z);
}

std::shared_ptr<btCollisionShape> SphereShape(const SphereCollider& sp, Vector3 as, SharedShapes& shared) {
  // A sphere cannot stretch, so the largest axis scale wins: radius 0.5 at scale (1, 2, 3) gives
  // 1.5.
  float r = std::max(std::fabs(sp.radius) * std::max({as.x, as.y, as.z}), 1e-4f);
  return shared.Get(SharedShapes::Kind::Sphere, r);
}

std::shared_ptr<btCollisionShape> CapsuleShape(const CapsuleCollider& cap, Vector3 as, SharedShapes& shared) {
  // The direction indexes the scale, so it must be 0, 1 or 2 for x, y or z.
  int ax = cap.direction;
  float along = as[ax];
  float across = std::max(as[(ax + 1) % 3], as[(ax + 2) % 3]);
  float r = std::max(std::fabs(cap.radius) * across, 1e-4f);
  // The whole height is never less than the two caps. At unit scale, radius 0.5 and height 2 leave
  // a straight part of 1; height 0.5 is raised to 1, which leaves 0, a ball.
  float h = std::max(std::fabs(cap.height) * along, 2 * r);
  float cyl = h - 2 * r; // Bullet's height is the straight part between the caps
  using K = SharedShapes::Kind;
  return shared.Get(ax == 0 ? K::CapsuleX : ax == 2 ? K::CapsuleZ : K::CapsuleY, r, cyl);
}

std::shared_ptr<btCollisionShape> PlaneShape(const PlaneCollider& pl, PhysicsShape& s, Vector3 as) {
  // A slab whose top face is the plane: nothing tunnels through a thin ground.
  float t = std::max(pl.thickness * as.y, 1e-3f);
  // The plane's second size runs along z, so size.y goes with the z scale.
  Vector3 h(std::max(pl.size.x * as.x * 0.5f, 1e-3f), t * 0.5f, std::max(pl.size.y * as.z * 0.5f, 1e-3f));
  auto box = std::make_unique<btBoxShape>(ToBt(h));
  auto comp = std::make_unique<btCompoundShape>(false, 1);
  // Sinking the box by half its thickness puts its top face at y 0: a thickness of 0.2 spans -0.2
  // to 0.
  comp->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, -t * 0.5f, 0)), box.get());
  // A Bullet compound does not own its children, so the entry keeps the box alive.
  s.aux = std::move(box);
  return comp;
}

std::shared_ptr<btCollisionShape> MeshShape(const MeshCollider& m, PhysicsShape& s, Vector3 scale) {
  size_t nv = m.vertices.size();
  // One bad index or an incomplete triangle refuses the whole mesh, before anything in the entry
  // is overwritten.
  if (nv == 0 || m.triangles.size() < 3 || m.triangles.size() % 3 != 0) return nullptr;
  for (int i : m.triangles)
    if (i < 0 || static_cast<size_t>(i) >= nv) return nullptr;
  s.meshVertices.clear();
  for (Vector3 v : m.vertices) {
    // The scale is baked into the copied vertices, so the Bullet shape itself stays unscaled.
    Vector3 w = v * scale;
    s.meshVertices.insert(s.meshVertices.end(), {w.x, w.y, w.z});
  }
  s.meshIndices = m.triangles;
  btIndexedMesh im;
  im.m_numTriangles = static_cast<int>(s.meshIndices.size() / 3);
  // Bullet keeps these pointers rather than copying the arrays: the entry's vectors must not
  // change while the shape lives.
  im.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(s.meshIndices.data());
  im.m_triangleIndexStride = 3 * sizeof(int);
  im.m_numVertices = static_cast<int>(nv);
  im.m_vertexBase = reinterpret_cast<const unsigned char*>(s.meshVertices.data());
  im.m_vertexStride = 3 * sizeof(btScalar);
  s.meshData = std::make_unique<btTriangleIndexVertexArray>();
  s.meshData->addIndexedMesh(im, PHY_INTEGER);
  return std::make_unique<btBvhTriangleMeshShape>(s.meshData.get(), true);
}

} // namespace

size_t SharedShapes::KeyHash::operator()(const Key& k) const {
  size_t h = static_cast<size_t>(k.kind);
  // Multiplying before each xor makes the order of the sizes count. Sizes are compared exactly, so
  // even nearly equal ones get separate shapes.
  for (float f : {k.a, k.b, k.c}) h = h * 1000003u ^ std::hash<float>{}(f);
  return h;
}

std::shared_ptr<btCollisionShape> SharedShapes::Get(Kind kind, float a, float b, float c) {
  Key key{kind, a, b, c};
  // A new size gets an empty slot here, and a size whose shape has died finds its old one; both
  // fail the lock and are filled below.
  std::weak_ptr<btCollisionShape>& slot = shapes_[key];
  if (std::shared_ptr<btCollisionShape> shape = slot.lock()) return shape;
  std::shared_ptr<btCollisionShape> shape;
  switch (kind) {
  case Kind::Box:
    shape = std::make_shared<btBoxShape>(btVector3(a, b, c));
    break;
  case Kind::Sphere:
    shape = std::make_shared<btSphereShape>(a);
    break;
  case Kind::CapsuleX:
    shape = std::make_shared<btCapsuleShapeX>(a, b);
    break;
  case Kind::CapsuleY:
    shape = std::make_shared<btCapsuleShape>(a, b);
    break;
  case Kind::CapsuleZ:
    shape = std::make_shared<btCapsuleShapeZ>(a, b);
    break;
  }
  // The slot is filled before the pruning, which would otherwise erase it as expired.
  slot = shape;
  if (shapes_.size() >= pruneAt_) {
    std::erase_if(shapes_, [](const auto& e) { return e.second.expired(); });
    // Doubling the limit keeps sweeps rare: 100 live sizes left means the next sweep comes at 200.
    pruneAt_ = std::max<size_t>(64, 2 * shapes_.size());
  }
  return shape;
}

std::shared_ptr<btCollisionShape> BuildShape(const Collider& c, PhysicsShape& s, Vector3 scale,
                                             SharedShapes& shared) {
  Vector3 as = glm::abs(scale);
  switch (c.kind()) {
  case ColliderKind::Box:
    return BoxShape(static_cast<const BoxCollider&>(c), as, shared);
  case ColliderKind::Sphere:
    return SphereShape(static_cast<const SphereCollider&>(c), as, shared);
  case ColliderKind::Capsule:
    return CapsuleShape(static_cast<const CapsuleCollider&>(c), as, shared);
  case ColliderKind::Plane:
    return PlaneShape(static_cast<const PlaneCollider&>(c), s, as);
  case ColliderKind::Mesh:
    return MeshShape(static_cast<const MeshCollider&>(c), s, scale);
  }
  return nullptr;
}

std::unique_ptr<btRigidBody> BuildBody(PhysicsShape& s, Vector3 vel, Vector3 ang) {
  Rigidbody& rb = *s.rigidbody;
  Transform& bt = rb.transform();
  btTransform bodyWorld = BtPose(bt.position(), bt.rotation());
  btTransform bodyInv = bodyWorld.inverse();
  // A part's pose in the body's frame: with no rotation, a collider at x 12 on a body at x 10
  // gives 2.
  auto partPose = [&](Collider& c) {
    Transform& ct = c.transform();
    btTransform w =
        BtPose(ct.position(), ct.rotation()) * btTransform(btQuaternion::getIdentity(), ToBt(ScaledCenter(c)));
    return bodyInv * w;
  };
  btCollisionShape* shape = nullptr;
  // Bullet takes a body's origin as its centre of mass. A single part is used directly and puts
  // that origin at the collider's centre; otherwise the compound keeps it at the transform's
  // position.
  if (s.parts.size() == 1) {
    shape = s.parts[0]->shapeState()->shape.get();
    s.offset = partPose(*s.parts[0]);
  } else {
    s.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(s.parts.size()));
    for (Collider* c : s.parts) s.compound->addChildShape(partPose(*c), c->shapeState()->shape.get());
    shape = s.compound.get();
    s.offset = btTransform::getIdentity();
  }
  bool kinematic = rb.isKinematic;
  // Bullet treats zero mass as immovable, so a dynamic body with no positive mass gets 1 instead.
  float mass = kinematic ? 0.0f : (rb.mass > 0 ? rb.mass : 1.0f);
  btVector3 inertia(0, 0, 0);
  if (!kinematic) {
    // Without parts there is no extent to work from, so the inertia follows the mass alone: mass 2
    // gives 0.2 per axis.
    if (s.parts.empty())
      inertia = btVector3(1, 1, 1) * mass * 0.1f;
    else
      shape->calculateLocalInertia(mass, inertia);
  }
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
  info.m_startWorldTransform = bodyWorld * s.offset;
  info.m_linearDamping = std::clamp(rb.drag, 0.0f, 1.0f);
  info.m_angularDamping = std::clamp(rb.angularDrag, 0.0f, 1.0f);
  if (!s.parts.empty()) {
    // A Bullet body has one material, so the first part's values stand for all parts.
    info.m_friction = s.parts[0]->Friction;
    info.m_restitution = s.parts[0]->Bounciness;
  }
  auto body = std::make_unique<btRigidBody>(info);
  // The body points back at its entry, which must therefore stay at this address while the body
  // lives.
  body->setUserPointer(&s);
  body->setActivationState(DISABLE_DEACTIVATION);
  if (kinematic) body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  // Bullet reads this flag when the body is added to the world, so it has to be set before then.
  if (!rb.useGravity) body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  auto c = rb.constraints;
  body->setLinearFactor(btVector3(HasFlag(c, RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                                  HasFlag(c, RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                                  HasFlag(c, RigidbodyConstraints::FreezePositionZ) ? 0 : 1));
  body->setAngularFactor(btVector3(HasFlag(c, RigidbodyConstraints::FreezeRotationX) ? 0 : 1,
                                   HasFlag(c, RigidbodyConstraints::FreezeRotationY) ? 0 : 1,
                                   HasFlag(c, RigidbodyConstraints::FreezeRotationZ) ? 0 : 1));
  if (!kinematic) {
    body->setLinearVelocity(ToBt(vel));
    body->setAngularVelocity(ToBt(ang));
  }
  return body;
}

} // namespace eng
