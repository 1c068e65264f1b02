/*
 * Connects the collider and rigidbody components to the physics world. Enabling a component enters
 * it in the world; disabling or destroying it takes it out again, if a world exists. Setters store
 * the new value first and then have the world rebuild or update its entry, so a value set while
 * there is no world is still kept. Velocities and positions are read from the Bullet body while
 * there is one, and otherwise from the component or its transform. The last part registers the
 * types and their fields by name.
 */
#include "engine/physics/Physics.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Registry.hpp"
#include "engine/physics/PhysicsWorld.hpp"

namespace eng {

// ---- Collider

Collider::~Collider() {
  // Only a collider that still has an entry needs the world here; one already taken out skips the
  // lookup.
  if (shape_)
    if (auto* w = PhysicsWorld::Find()) w->RemoveCollider(*this);
}

bool Collider::declaresNoPerStepCalls() const {
  // typeid compares the exact type, so a class derived from BoxCollider answers false: it may add
  // per-step calls of its own.
  const std::type_info& t = typeid(*this);
  return t == typeid(BoxCollider) || t == typeid(SphereCollider) || t == typeid(CapsuleCollider) ||
         t == typeid(PlaneCollider) || t == typeid(MeshCollider);
}

void Collider::OnEnable() { PhysicsWorld::Get().AddCollider(*this); }

void Collider::OnDisable() {
  if (auto* w = PhysicsWorld::Find()) w->RemoveCollider(*this);
}

void Collider::OnDestroyed() {
  if (auto* w = PhysicsWorld::Find()) w->RemoveCollider(*this);
}

void Collider::OnTransformParentChanged() {
  // The body it moves with may have changed.
  if (auto* w = PhysicsWorld::Find()) w->RebuildCollider(*this);
}

void Collider::SetTrigger(bool on) {
  // Setting the same value again must not cost a rebuild.
  if (isTrigger == on) return;
  isTrigger = on;
  MarkShapeDirty();
}

int Collider::layer() const { return gameObject().layer(); }

Ref<Rigidbody> Collider::attachedRigidbody() const {
  // The search starts at the collider's own object and climbs, so the nearest enabled body wins. A
  // disabled one is passed over and the search goes on above it; with none found the result is
  // empty.
  for (const Transform* t = &transform(); t; t = t->parent())
    for (auto& c : t->gameObject().components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()))
        if (rb->isActiveAndEnabled()) return Ref<Rigidbody>(rb);
  return {};
}

Bounds Collider::bounds() const {
  // A collider outside the world has no shape to measure and gets default bounds.
  if (!shape_) return {};
  btVector3 mn, mx;
  if (shape_->owner) {
    auto* body = shape_->owner->object.get();
    if (!body) return {};
    // The part's own box: its shape at its world pose.
    btTransform w = body->getWorldTransform() * shape_->owner->offset.inverse();
    Transform& bt = shape_->owner->rigidbody->transform();
    // The collider's pose relative to its body comes from the transforms, and is then carried over
    // to where Bullet has the body. Without rotations or offsets, a body at x = 10 with its
    // collider at x = 12, and Bullet's body at x = 10.5, puts the part at 12.5.
    btTransform bodyInv = btTransform(ToBt(bt.rotation()), ToBt(bt.position())).inverse();
    btTransform part = w * bodyInv * btTransform(ToBt(transform().rotation()), ToBt(transform().position())) *
                       btTransform(btQuaternion::getIdentity(), shape_->offset.getOrigin());
    shape_->shape->getAabb(part, mn, mx);
  } else {
    if (!shape_->object) return {};
    shape_->object->getCollisionShape()->getAabb(shape_->object->getWorldTransform(), mn, mx);
  }
  return Bounds::FromMinMax(FromBt(mn), FromBt(mx));
}

// The shape setters end here, after storing their values, so the rebuild reads the new ones.
void Collider::MarkShapeDirty() {
  if (auto* w = PhysicsWorld::Find()) w->RebuildCollider(*this);
}

void BoxCollider::SetCenter(Vector3 c) {
  center = c;
  MarkShapeDirty();
}
void BoxCollider::SetSize(Vector3 s) {
  size = s;
  MarkShapeDirty();
}
void SphereCollider::SetCenter(Vector3 c) {
  center = c;
  MarkShapeDirty();
}
void SphereCollider::SetRadius(float r) {
  radius = r;
  MarkShapeDirty();
}
void CapsuleCollider::SetCenter(Vector3 c) {
  center = c;
  MarkShapeDirty();
}
void CapsuleCollider::SetRadius(float r) {
  radius = r;
  MarkShapeDirty();
}
void CapsuleCollider::SetHeight(float h) {
  height = h;
  MarkShapeDirty();
}
void CapsuleCollider::SetDirection(int axis) {
  // The check comes before the assignment, so a bad axis leaves both the direction and the shape
  // as they were.
  if (axis < 0 || axis > 2)
    throw ArgumentError("CapsuleCollider.direction must be 0 (x), 1 (y) or 2 (z), not " + std::to_string(axis));
  direction = axis;
  MarkShapeDirty();
}
void MeshCollider::SetMesh(std::vector<Vector3> verts, std::vector<int> tris) {
  // Both lists are replaced before the one rebuild, so the world never sees new vertices with old
  // triangles.
  vertices = std::move(verts);
  triangles = std::move(tris);
  MarkShapeDirty();
}

// ---- Rigidbody

Rigidbody::~Rigidbody() {
  if (body_)
    if (auto* w = PhysicsWorld::Find()) w->RemoveBody(*this);
}

void Rigidbody::OnEnable() { PhysicsWorld::Get().AddBody(*this); }

void Rigidbody::OnDisable() {
  if (auto* w = PhysicsWorld::Find()) w->RemoveBody(*this);
}

void Rigidbody::OnDestroyed() {
  if (auto* w = PhysicsWorld::Find()) w->RemoveBody(*this);
}

namespace {
// The cast is unchecked: pass only a Rigidbody's own entry, since a collider standing on its own
// holds a plain btCollisionObject. Null means that there is no Bullet body to talk to.
btRigidBody* BulletBody(PhysicsShape* s) {
  return s && s->object ? static_cast<btRigidBody*>(s->object.get()) : nullptr;
}
} // namespace

Vector3 Rigidbody::velocity() const {
  if (auto* b = BulletBody(body_)) return FromBt(b->getLinearVelocity());
  return velocity_;
}

void Rigidbody::SetVelocity(Vector3 v) {
  // Stored in every case; only a dynamic body in the world also gets it at once.
  velocity_ = v;
  if (auto* b = BulletBody(body_); b && !isKinematic) {
    b->setLinearVelocity(ToBt(v));
    // Bullet does not move a sleeping body, so without waking it the new velocity would have no
    // effect.
    b->activate(true);
  }
}

Vector3 Rigidbody::angularVelocity() const {
  if (auto* b = BulletBody(body_)) return FromBt(b->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
  angularVelocity_ = w;
  if (auto* b = BulletBody(body_); b && !isKinematic) {
    b->setAngularVelocity(ToBt(w));
    b->activate(true);
  }
}

void Rigidbody::Changed() {
  if (auto* w = PhysicsWorld::Find()) w->BodySettingsChanged(*this);
}

void Rigidbody::SetKinematic(bool on) {
  // Unlike the mass and constraint setters, this one and SetUseGravity skip the world when nothing
  // changes.
  if (isKinematic == on) return;
  isKinematic = on;
  Changed();
}
void Rigidbody::SetUseGravity(bool on) {
  if (useGravity == on) return;
  useGravity = on;
  Changed();
}
void Rigidbody::SetConstraints(RigidbodyConstraints c) {
  constraints = c;
  Changed();
}
void Rigidbody::SetMass(float m) {
  mass = m;
  Changed();
}
void Rigidbody::SetFreezeRotation(bool on) {
  // The rotation bits are cleared first and the position bits stay. From 20 (FreezePositionY 4 and
  // FreezeRotationX 16), on gives 4 + 112 = 116 and off gives 4, so off also drops a single frozen
  // axis.
  uint32_t c = static_cast<uint32_t>(constraints) & ~static_cast<uint32_t>(RigidbodyConstraints::FreezeRotation);
  if (on) c |= static_cast<uint32_t>(RigidbodyConstraints::FreezeRotation);
  SetConstraints(static_cast<RigidbodyConstraints>(c));
}

Vector3 Rigidbody::position() const {
  // Bullet's transform includes the entry's offset, which is undone here to get the object's own
  // position. Unrotated, with an offset of (0, 1, 0), a Bullet origin of (0, 3, 0) gives (0, 2,
  // 0).
  if (auto* b = BulletBody(body_)) return FromBt((b->getWorldTransform() * body_->offset.inverse()).getOrigin());
  return transform().position();
}

void Rigidbody::AddForce(Vector3 force) {
  // A force is not stored as a velocity is: without a dynamic body in the world it is dropped. It
  // acts through the centre of mass and so adds no spin.
  if (auto* b = BulletBody(body_); b && !isKinematic) {
    b->applyCentralForce(ToBt(force));
    b->activate(true);
  }
}

void Rigidbody::MovePosition(Vector3 p) { transform().SetPosition(p); }

// ---- queries

Transform& Collision::transform() const { return gameObject->transform(); }

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, bool hitTriggers) {
  return PhysicsWorld::Get().Raycast(ray, hit, maxDistance, layerMask, hitTriggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask, bool hitTriggers) {
  PhysicsWorld& w = PhysicsWorld::Get();
  // Synced before the query, so that the rays meet colliders where their transforms now stand.
  w.SyncTransforms();
  return w.RaycastAll(ray, maxDistance, layerMask, hitTriggers);
}

Vector3 Physics::gravity() { return PhysicsWorld::Get().gravity(); }
void Physics::SetGravity(Vector3 g) { PhysicsWorld::Get().SetGravity(g); }
void Physics::SyncTransforms() { PhysicsWorld::Get().SyncTransforms(); }

// ---- registration

void RegisterPhysicsTypes() {
  auto& reg = TypeRegistry::Get();
  // The values are bits, and the combined names are their sums: FreezePosition is 2 + 4 + 8 = 14,
  // FreezeRotation is 16 + 32 + 64 = 112, and FreezeAll is both, 126.
  EnumNames::Register<RigidbodyConstraints>({{"None", 0},
                                             {"FreezePositionX", 2},
                                             {"FreezePositionY", 4},
                                             {"FreezePositionZ", 8},
                                             {"FreezeRotationX", 16},
                                             {"FreezeRotationY", 32},
                                             {"FreezeRotationZ", 64},
                                             {"FreezePosition", 14},
                                             {"FreezeRotation", 112},
                                             {"FreezeAll", 126}});
  reg.Add<Collider>("Collider")
      .Field("isTrigger", &Collider::isTrigger)
      .Field("Friction", &Collider::Friction)
      .Field("Bounciness", &Collider::Bounciness);
  reg.Add<BoxCollider>("BoxCollider")
      .Inherit("Collider")
      .Field("center", &BoxCollider::center)
      .Field("size", &BoxCollider::size);
  reg.Add<SphereCollider>("SphereCollider")
      .Inherit("Collider")
      .Field("center", &SphereCollider::center)
      .Field("radius", &SphereCollider::radius);
  reg.Add<CapsuleCollider>("CapsuleCollider")
      .Inherit("Collider")
      .Field("center", &CapsuleCollider::center)
      .Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height)
      .Property<int>(
          "direction", [](const CapsuleCollider& c) { return c.direction; },
          [](CapsuleCollider& c, const int& v) {
            // A property instead of a plain field, so that a bad axis in data is refused before it
            // is stored. It writes the member alone and asks for no rebuild, unlike SetDirection.
            if (v < 0 || v > 2) throw DataError("direction must be 0 (x), 1 (y) or 2 (z), not " + std::to_string(v));
            c.direction = v;
          });
  reg.Add<PlaneCollider>("PlaneCollider")
      .Inherit("Collider")
      .Field("size", &PlaneCollider::size)
      .Field("thickness", &PlaneCollider::thickness);
  reg.Add<MeshCollider>("MeshCollider")
      .Inherit("Collider")
      .Field("vertices", &MeshCollider::vertices)
      .Field("triangles", &MeshCollider::triangles);
  reg.Add<Rigidbody>("Rigidbody")
      .Field("mass", &Rigidbody::mass)
      .Field("isKinematic", &Rigidbody::isKinematic)
      .Field("useGravity", &Rigidbody::useGravity)
      .Field("drag", &Rigidbody::drag)
      .Field("angularDrag", &Rigidbody::angularDrag)
      .Field("constraints", &Rigidbody::constraints);
}

} // namespace eng
