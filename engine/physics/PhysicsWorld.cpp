#include "engine/physics/PhysicsWorld.hpp"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneData.hpp"

namespace eng {

namespace {
// Manifolds keep points that are slightly apart; only these count as touching.
constexpr btScalar kTouching = 0.001f;

btTransform Pose(Vector3 p, Quaternion q) { return btTransform(ToBt(q), ToBt(p)); }

// The pose of a collider relative to its own object, centre scaled by the object's scale.
Vector3 ScaledCenter(const Collider& c) {
  Vector3 s = c.transform().lossyScale();
  if (auto* b = dynamic_cast<const BoxCollider*>(&c)) return b->center * s;
  if (auto* sp = dynamic_cast<const SphereCollider*>(&c)) return sp->center * s;
  if (auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) return cap->center * s;
  return Vector3(0);
}

int LayerOf(const PhysicsShape& s) {
  if (s.isBody) return s.rigidbody->gameObject().layer();
  return s.collider->gameObject().layer();
}
} // namespace

Collider* PhysicsShape::ColliderAt(int childIndex) const {
  if (!isBody) return collider;
  if (parts.empty()) return nullptr;
  if (parts.size() == 1) return parts[0];
  if (childIndex < 0 || static_cast<size_t>(childIndex) >= parts.size()) return parts[0];
  return parts[static_cast<size_t>(childIndex)];
}

struct PhysicsFilter final : btOverlapFilterCallback {
  PhysicsWorld* world;
  explicit PhysicsFilter(PhysicsWorld* w) : world(w) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    auto* a = static_cast<PhysicsShape*>(o0->getUserPointer());
    auto* b = static_cast<PhysicsShape*>(o1->getUserPointer());
    if (!a || !b) return false;
    return world->Pairable(*a, *b);
  }
};

PhysicsWorld::PhysicsWorld() {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  auto broadphase = std::make_unique<BalancedDbvtBroadphase>();
  balanced_ = broadphase.get();
  broadphase_ = std::move(broadphase);
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ =
      std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  // Only active objects get their bounding boxes refreshed each step. Statics sleep (see
  // AddCollider), so after a few steps they settle in the broadphase's static tree; one that
  // moves is refreshed once, by PlaceStandalone.
  world_->setForceUpdateAllAabbs(false);
  filter_ = std::make_unique<PhysicsFilter>(this);
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  ApplySettings();
}

PhysicsWorld::~PhysicsWorld() {
  for (auto& e : entries_) {
    if (!e) continue;
    if (e->collider && e->collider->transform().watcher() == this) e->collider->transform().SetWatcher(nullptr);
    if (e->inWorld) Extract(*e);
    if (e->collider) e->collider->shape_ = nullptr;
    if (e->isBody && e->rigidbody) e->rigidbody->body_ = nullptr;
  }
  entries_.clear();
}

PhysicsWorld* PhysicsWorld::Find() {
  Engine* e = Engine::Current();
  return e ? e->FindSystem<PhysicsWorld>() : nullptr;
}

PhysicsWorld& PhysicsWorld::Get() { return Engine::Get().System<PhysicsWorld>(); }

void PhysicsWorld::ApplySettings() {
  const ProjectSettings& s = Engine::Get().settings();
  layerMasks_.assign(32, ~0u);
  for (int i = 0; i < 32; ++i) {
    uint32_t m = 0;
    for (int j = 0; j < 32; ++j)
      if (s.LayersCollide(i, j)) m |= 1u << j;
    layerMasks_[static_cast<size_t>(i)] = m;
  }
  if (s.extra.is_object() && s.extra.contains("physics")) {
    const Json& p = s.extra["physics"];
    if (p.contains("gravity")) {
      const Json& g = p["gravity"];
      if (g.is_array() && g.size() == 3 && g[0].is_number() && g[1].is_number() && g[2].is_number())
        gravity_ = {g[0].get<float>(), g[1].get<float>(), g[2].get<float>()};
      else
        Log::Error("project.json: physics.gravity must be [x, y, z]; keeping " + std::to_string(gravity_.y));
    }
  }
  world_->setGravity(ToBt(gravity_));
}

void PhysicsWorld::SetGravity(Vector3 g) {
  gravity_ = g;
  world_->setGravity(ToBt(g));
  for (auto& e : entries_)
    if (e && e->isBody && e->inWorld) {
      auto* body = static_cast<btRigidBody*>(e->object.get());
      if (!e->rigidbody->useGravity) body->setGravity(btVector3(0, 0, 0));
    }
}

bool PhysicsWorld::Pairable(const PhysicsShape& a, const PhysicsShape& b) const {
  int la = LayerOf(a), lb = LayerOf(b);
  if (la < 0 || la > 31 || lb < 0 || lb > 31) return false;
  if (!((layerMasks_[static_cast<size_t>(la)] >> lb) & 1u)) return false;
  if (a.rigidbody && a.rigidbody == b.rigidbody) return false; // parts of one body
  bool trigger = (a.collider && a.collider->isTrigger) || (b.collider && b.collider->isTrigger);
  if (trigger) return a.rigidbody || b.rigidbody;
  auto dynamic = [](const PhysicsShape& s) { return s.isBody && !s.rigidbody->isKinematic; };
  return dynamic(a) || dynamic(b);
}

uint64_t PhysicsWorld::ColliderId(const Collider& c) {
  auto it = colliderIds_.find(&c);
  if (it != colliderIds_.end()) return it->second;
  uint64_t id = nextId_++;
  colliderIds_[&c] = id;
  return id;
}

std::unique_ptr<btCollisionShape> PhysicsWorld::MakeShape(Collider& c, PhysicsShape& s, Vector3 scale) {
  Vector3 as = glm::abs(scale);
  if (auto* b = dynamic_cast<BoxCollider*>(&c)) {
    Vector3 h = glm::max(glm::abs(b->size) * as * 0.5f, Vector3(1e-4f));
    return std::make_unique<btBoxShape>(ToBt(h));
  }
  if (auto* sp = dynamic_cast<SphereCollider*>(&c)) {
    float r = std::max(std::fabs(sp->radius) * std::max({as.x, as.y, as.z}), 1e-4f);
    return std::make_unique<btSphereShape>(r);
  }
  if (auto* cap = dynamic_cast<CapsuleCollider*>(&c)) {
    int ax = cap->direction;
    float along = as[ax];
    float across = std::max(as[(ax + 1) % 3], as[(ax + 2) % 3]);
    float r = std::max(std::fabs(cap->radius) * across, 1e-4f);
    float h = std::max(std::fabs(cap->height) * along, 2 * r);
    float cyl = h - 2 * r; // Bullet's height is the straight part between the caps
    if (ax == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
    if (ax == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
    return std::make_unique<btCapsuleShape>(r, cyl);
  }
  if (auto* pl = dynamic_cast<PlaneCollider*>(&c)) {
    // A slab whose top face is the plane: nothing tunnels through a thin ground.
    float t = std::max(pl->thickness * as.y, 1e-3f);
    Vector3 h(std::max(pl->size.x * as.x * 0.5f, 1e-3f), t * 0.5f, std::max(pl->size.y * as.z * 0.5f, 1e-3f));
    auto box = std::make_unique<btBoxShape>(ToBt(h));
    auto comp = std::make_unique<btCompoundShape>(false, 1);
    comp->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, -t * 0.5f, 0)), box.get());
    s.aux = std::move(box);
    return comp;
  }
  if (auto* m = dynamic_cast<MeshCollider*>(&c)) {
    size_t nv = m->vertices.size();
    if (nv == 0 || m->triangles.size() < 3 || m->triangles.size() % 3 != 0) return nullptr;
    for (int i : m->triangles)
      if (i < 0 || static_cast<size_t>(i) >= nv) return nullptr;
    s.meshVertices.clear();
    for (Vector3 v : m->vertices) {
      Vector3 w = v * scale;
      s.meshVertices.insert(s.meshVertices.end(), {w.x, w.y, w.z});
    }
    s.meshIndices = m->triangles;
    btIndexedMesh im;
    im.m_numTriangles = static_cast<int>(s.meshIndices.size() / 3);
    im.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(s.meshIndices.data());
    im.m_triangleIndexStride = 3 * sizeof(int);
    im.m_numVertices = static_cast<int>(nv);
    im.m_vertexBase = reinterpret_cast<const unsigned char*>(s.meshVertices.data());
    im.m_vertexStride = 3 * sizeof(btScalar);
    s.meshData = std::make_unique<btTriangleIndexVertexArray>();
    s.meshData->addIndexedMesh(im, PHY_INTEGER);
    return std::make_unique<btBvhTriangleMeshShape>(s.meshData.get(), true);
  }
  return nullptr;
}

PhysicsShape& PhysicsWorld::AddEntry(std::unique_ptr<PhysicsShape> entry) {
  entry->slot = entries_.size();
  entries_.push_back(std::move(entry));
  return *entries_.back();
}

void PhysicsWorld::EraseEntry(PhysicsShape* s) {
  if (s->polled) std::erase(polled_, s);
  entries_[s->slot].reset();
  if (++holes_ * 2 <= entries_.size()) return;
  std::erase(entries_, nullptr);
  for (size_t i = 0; i < entries_.size(); ++i) entries_[i]->slot = i;
  holes_ = 0;
}

void PhysicsWorld::Poll(PhysicsShape& s) {
  if (s.polled) return;
  s.polled = true;
  // Entries are made in slot order, but a body rebuilt in place keeps its earlier slot.
  auto at = std::upper_bound(polled_.begin(), polled_.end(), &s,
                             [](const PhysicsShape* a, const PhysicsShape* b) { return a->slot < b->slot; });
  polled_.insert(at, &s);
}

void PhysicsWorld::WatchStatic(Collider& c, bool on) {
  Transform& t = c.transform();
  if (on) {
    t.SetWatcher(this);
    return;
  }
  if (t.watcher() != this) return;
  for (auto& comp : c.gameObject().components()) {
    auto* other = dynamic_cast<Collider*>(comp.get());
    if (other && other != &c && other->shape_ && !other->shape_->owner && !other->shape_->rigidbody) return;
  }
  t.SetWatcher(nullptr);
}

void PhysicsWorld::TransformMoved(Transform& t) { moved_.emplace_back(&t); }

void PhysicsWorld::Insert(PhysicsShape& s) {
  if (s.inWorld || !s.object) return;
  if (s.isBody)
    world_->addRigidBody(static_cast<btRigidBody*>(s.object.get()), 1, -1);
  else
    world_->addCollisionObject(s.object.get(), 1, -1);
  s.inWorld = true;
}

void PhysicsWorld::Extract(PhysicsShape& s) {
  if (!s.inWorld) return;
  if (s.isBody)
    world_->removeRigidBody(static_cast<btRigidBody*>(s.object.get()));
  else
    world_->removeCollisionObject(s.object.get());
  s.inWorld = false;
}

void PhysicsWorld::AddCollider(Collider& c) {
  ++structureVersion_;
  if (c.shape_) return;
  auto entry = std::make_unique<PhysicsShape>();
  PhysicsShape& s = *entry;
  s.id = ColliderId(c);
  s.collider = &c;
  c.shape_ = &s;
  AddEntry(std::move(entry));

  Ref<Rigidbody> rb = c.attachedRigidbody();
  PhysicsShape* body = rb && rb->body_ ? rb->body_ : nullptr;
  Vector3 scale = c.transform().lossyScale();
  s.builtScale = scale;
  if (body && !c.isTrigger) {
    if (dynamic_cast<MeshCollider*>(&c)) {
      Log::Error("MeshCollider on '" + c.gameObject().name() +
                 "': a triangle mesh cannot move with a rigid body; it takes no part");
      return;
    }
    s.shape = MakeShape(c, s, scale);
    if (!s.shape) return;
    s.owner = body;
    body->parts.push_back(&c);
    RebuildBody(*body);
    return;
  }
  auto shape = MakeShape(c, s, scale);
  if (!shape) {
    if (dynamic_cast<MeshCollider*>(&c))
      Log::Error("MeshCollider on '" + c.gameObject().name() + "': no triangles, or an index out of range");
    return;
  }
  s.shape = std::move(shape);
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(s.shape.get());
  s.rigidbody = rb ? rb.Get() : nullptr;
  if (!body) s.rigidbody = nullptr;
  int flags = obj->getCollisionFlags();
  if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (s.rigidbody) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    obj->setActivationState(DISABLE_DEACTIVATION);
    Poll(s);
  } else {
    WatchStatic(c, true);
    flags |= btCollisionObject::CF_STATIC_OBJECT;
    // Asleep, it is left out of the per-step bounding-box refresh; the bodies that touch it are
    // awake, so its contacts are still found. Static objects are never woken by contacts.
    obj->setActivationState(ISLAND_SLEEPING);
  }
  obj->setCollisionFlags(flags);
  obj->setFriction(c.Friction);
  obj->setRestitution(c.Bounciness);
  obj->setUserPointer(&s);
  s.object = std::move(obj);
  s.offset = btTransform(btQuaternion::getIdentity(), ToBt(ScaledCenter(c)));
  PlaceStandalone(s, true);
  Insert(s); // computes the bounding box from the pose just set
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  ++structureVersion_;
  PhysicsShape* s = c.shape_;
  if (!s) return;
  c.shape_ = nullptr;
  uint64_t id = s->id;
  if (delivering_)
    erasedDuringDelivery_.push_back(id); // the handlers' events still point into previous_
  else
    std::erase_if(previous_, [id](const PairData& d) { return d.key.a == id || d.key.b == id; });
  if (s->owner) {
    PhysicsShape* body = s->owner;
    std::erase(body->parts, &c);
    s->owner = nullptr;
    RebuildBody(*body); // the body lets go of the shape before it is freed
  } else {
    Extract(*s);
    if (!s->rigidbody && s->object) WatchStatic(c, false);
  }
  colliderIds_.erase(&c);
  EraseEntry(s);
}

void PhysicsWorld::RebuildCollider(Collider& c) {
  if (!c.shape_) return;
  RemoveCollider(c);
  if (c.isActiveAndEnabled()) AddCollider(c);
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
  ++structureVersion_;
  if (rb.body_) return;
  auto entry = std::make_unique<PhysicsShape>();
  PhysicsShape& s = *entry;
  s.id = nextId_++;
  s.isBody = true;
  s.rigidbody = &rb;
  rb.body_ = &s;
  AddEntry(std::move(entry));
  Poll(s);
  RebuildBody(s);
  // Colliders already in the world as statics (or following nothing) now move with the body.
  for (auto& c : rb.gameObject().GetComponentsInChildren<Collider>())
    if (c->shape_ && c->attachedRigidbody().Get() == &rb) {
      RemoveCollider(*c);
      AddCollider(*c);
    }
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
  ++structureVersion_;
  PhysicsShape* s = rb.body_;
  if (!s) return;
  auto* body = static_cast<btRigidBody*>(s->object.get());
  if (body) {
    rb.velocity_ = FromBt(body->getLinearVelocity());
    rb.angularVelocity_ = FromBt(body->getAngularVelocity());
  }
  std::vector<Collider*> attached;
  for (auto& e : entries_)
    if (e && e->collider && (e->owner == s || (!e->owner && e->rigidbody == &rb))) attached.push_back(e->collider);
  for (Collider* c : attached) RemoveCollider(*c);
  Extract(*s);
  rb.body_ = nullptr;
  EraseEntry(s);
  for (Collider* c : attached)
    if (c->isActiveAndEnabled()) AddCollider(*c);
}

void PhysicsWorld::BodySettingsChanged(Rigidbody& rb) {
  if (rb.body_) RebuildBody(*rb.body_);
}

void PhysicsWorld::RebuildBody(PhysicsShape& s) {
  ++structureVersion_;
  Rigidbody& rb = *s.rigidbody;
  Vector3 vel = rb.velocity_, ang = rb.angularVelocity_;
  if (s.object) {
    auto* old = static_cast<btRigidBody*>(s.object.get());
    vel = FromBt(old->getLinearVelocity());
    ang = FromBt(old->getAngularVelocity());
  }
  Extract(s);
  s.object.reset();
  s.compound.reset();

  Transform& bt = rb.transform();
  btTransform bodyWorld = Pose(bt.position(), bt.rotation());
  btTransform bodyInv = bodyWorld.inverse();
  auto partPose = [&](Collider& c) {
    Transform& ct = c.transform();
    btTransform w =
        Pose(ct.position(), ct.rotation()) * btTransform(btQuaternion::getIdentity(), ToBt(ScaledCenter(c)));
    return bodyInv * w;
  };
  btCollisionShape* shape = nullptr;
  if (s.parts.size() == 1) {
    shape = s.parts[0]->shape_->shape.get();
    s.offset = partPose(*s.parts[0]);
  } else {
    s.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(s.parts.size()));
    for (Collider* c : s.parts) s.compound->addChildShape(partPose(*c), c->shape_->shape.get());
    shape = s.compound.get();
    s.offset = btTransform::getIdentity();
  }
  bool kinematic = rb.isKinematic;
  float mass = kinematic ? 0.0f : (rb.mass > 0 ? rb.mass : 1.0f);
  btVector3 inertia(0, 0, 0);
  if (!kinematic) {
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
    info.m_friction = s.parts[0]->Friction;
    info.m_restitution = s.parts[0]->Bounciness;
  }
  auto body = std::make_unique<btRigidBody>(info);
  body->setUserPointer(&s);
  body->setActivationState(DISABLE_DEACTIVATION);
  if (kinematic) body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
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
  s.object = std::move(body);
  s.seenChange = bt.changeCount();
  s.builtScale = bt.lossyScale();
  // A body with no collider simulates (it falls, carries its object) but touches nothing.
  Insert(s);
  if (!rb.useGravity) static_cast<btRigidBody*>(s.object.get())->setGravity(btVector3(0, 0, 0));
}

void PhysicsWorld::PlaceStandalone(PhysicsShape& s, bool force) {
  Transform& t = s.collider->transform();
  if (!force && t.changeCount() == s.seenChange) return;
  s.seenChange = t.changeCount();
  Vector3 scale = t.lossyScale();
  if (!force && glm::any(glm::notEqual(scale, s.builtScale))) {
    RebuildCollider(*s.collider); // `s` is gone after this
    return;
  }
  s.offset = btTransform(btQuaternion::getIdentity(), ToBt(ScaledCenter(*s.collider)));
  btTransform w = Pose(t.position(), t.rotation()) * s.offset;
  s.object->setWorldTransform(w);
  s.object->setInterpolationWorldTransform(w);
  if (s.inWorld) world_->updateSingleAabb(s.object.get());
}

void PhysicsWorld::PlaceBody(PhysicsShape& s, bool force) {
  Transform& t = s.rigidbody->transform();
  if (!force && t.changeCount() == s.seenChange) return;
  if (glm::any(glm::notEqual(t.lossyScale(), s.builtScale))) {
    for (Collider* c : std::vector<Collider*>(s.parts)) RebuildCollider(*c);
    RebuildBody(s);
    return;
  }
  s.seenChange = t.changeCount();
  auto* body = static_cast<btRigidBody*>(s.object.get());
  btTransform w = Pose(t.position(), t.rotation()) * s.offset;
  body->setWorldTransform(w);
  body->setInterpolationWorldTransform(w);
  body->activate(true);
  if (s.inWorld) world_->updateSingleAabb(body);
}

void PhysicsWorld::WriteBack(PhysicsShape& s) {
  auto* body = static_cast<btRigidBody*>(s.object.get());
  if (s.rigidbody->isKinematic) return;
  btTransform w = body->getWorldTransform() * s.offset.inverse();
  Transform& t = s.rigidbody->transform();
  t.SetPositionAndRotation(FromBt(w.getOrigin()), glm::normalize(FromBt(w.getRotation())));
  s.seenChange = t.changeCount();
}

void PhysicsWorld::SyncTransforms() {
  // This step's candidates in creation order: the bodies and their followers, and the statics
  // whose transforms reported a change.
  std::vector<PhysicsShape*>& now = syncScratch_;
  now.assign(polled_.begin(), polled_.end());
  if (!moved_.empty()) {
    for (const Ref<Transform>& t : moved_) {
      if (!t) continue;
      for (auto& comp : t->gameObject().components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (c && c->shape_ && c->shape_->object && !c->shape_->owner && !c->shape_->polled) now.push_back(c->shape_);
      }
    }
    moved_.clear();
    std::sort(now.begin(), now.end(), [](const PhysicsShape* a, const PhysicsShape* b) { return a->slot < b->slot; });
    now.erase(std::unique(now.begin(), now.end()), now.end());
  }
  // A scale change rebuilds (and replaces) entries: walk the snapshot, and once the set of
  // entries has changed, check each against the live set before touching it.
  uint64_t version = structureVersion_, liveVersion = 0;
  std::unordered_set<PhysicsShape*> live;
  for (PhysicsShape* e : now) {
    if (structureVersion_ != version) {
      if (liveVersion != structureVersion_) {
        live.clear();
        for (auto& p : entries_)
          if (p) live.insert(p.get());
        liveVersion = structureVersion_;
      }
      if (!live.count(e)) continue;
    }
    if (e->isBody) {
      if (e->object) PlaceBody(*e, false);
    } else if (e->object && !e->owner) {
      PlaceStandalone(*e, false);
    }
  }
}

void PhysicsWorld::FixedStep(float dt) {
  SyncTransforms();
  world_->stepSimulation(dt, 1, dt);
  ++steps_;
  for (PhysicsShape* e : polled_)
    if (e->isBody && e->inWorld) WriteBack(*e);
  CollectContacts();
  Deliver();
}

void PhysicsWorld::CollectContacts() {
  raw_.clear();
  uint32_t order = 0;
  int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    auto* e0 = static_cast<PhysicsShape*>(m->getBody0()->getUserPointer());
    auto* e1 = static_cast<PhysicsShape*>(m->getBody1()->getUserPointer());
    if (!e0 || !e1) continue;
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      if (p.getDistance() > kTouching) continue;
      Collider* c0 = e0->ColliderAt(p.m_index0);
      Collider* c1 = e1->ColliderAt(p.m_index1);
      if (!c0 || !c1 || !c0->shape_ || !c1->shape_) continue;
      uint64_t id0 = c0->shape_->id, id1 = c1->shape_->id;
      bool swap = id1 < id0;
      ContactPoint cp;
      cp.point = (FromBt(p.getPositionWorldOnA()) + FromBt(p.getPositionWorldOnB())) * 0.5f;
      // normalWorldOnB points from body 1 toward body 0.
      Vector3 n01 = FromBt(p.m_normalWorldOnB);
      cp.normal = swap ? -n01 : n01;
      cp.separation = p.getDistance();
      cp.thisCollider = swap ? c1 : c0;
      cp.otherCollider = swap ? c0 : c1;
      raw_.push_back({PairKey{swap ? id1 : id0, swap ? id0 : id1}, order++, cp.thisCollider, cp.otherCollider, cp});
    }
  }
  std::sort(raw_.begin(), raw_.end(), [](const RawPoint& x, const RawPoint& y) {
    return x.key < y.key || (x.key == y.key && x.order < y.order);
  });
  now_.clear();
  nowPoints_.clear();
  for (const RawPoint& r : raw_) {
    if (now_.empty() || !(now_.back().key == r.key)) {
      PairData d;
      d.key = r.key;
      d.a = Ref<Collider>(r.a);
      d.b = Ref<Collider>(r.b);
      d.trigger = r.a->isTrigger || r.b->isTrigger;
      d.first = static_cast<uint32_t>(nowPoints_.size());
      now_.push_back(std::move(d));
    }
    nowPoints_.push_back(r.cp);
    ++now_.back().count;
  }
}

namespace {
// The body a collider in the world moves with, from the world's own record.
Rigidbody* BodyOf(const Collider& c) {
  PhysicsShape* s = c.shapeState();
  if (!s) {
    Ref<Rigidbody> rb = c.attachedRigidbody();
    return rb ? rb.Get() : nullptr;
  }
  return s->owner ? s->owner->rigidbody : s->rigidbody;
}

Vector3 VelocityOf(const Collider& c) {
  Rigidbody* rb = BodyOf(c);
  return rb ? rb->velocity() : Vector3(0);
}

void Receivers(Collider& c, std::vector<Ref<Component>>& out) {
  out.clear();
  for (auto& comp : c.gameObject().components()) out.emplace_back(comp.get());
  Rigidbody* rb = BodyOf(c);
  if (rb && &rb->gameObject() != &c.gameObject())
    for (auto& comp : rb->gameObject().components()) out.emplace_back(comp.get());
}

void ViewFrom(Collision& col, Collider& self, Collider& other, const ContactPoint* pointsFromA, uint32_t count,
              bool selfIsA) {
  col.collider = Ref<Collider>(&other);
  col.gameObject = other.gameObjectRef();
  col.rigidbody = Ref<Rigidbody>(BodyOf(other));
  col.thisCollider = Ref<Collider>(&self);
  col.relativeVelocity = VelocityOf(other) - VelocityOf(self);
  col.contacts.clear();
  for (uint32_t i = 0; i < count; ++i) {
    ContactPoint p = pointsFromA[i];
    if (!selfIsA) p.normal = -p.normal;
    p.thisCollider = &self;
    p.otherCollider = &other;
    col.contacts.push_back(p);
  }
}

enum class Phase { Begin, Stay, End };

struct Scratch {
  std::vector<Ref<Component>> receivers;
  Collision collision;
};

void Send(Scratch& scratch, Collider& self, Collider& other, const ContactPoint* pts, uint32_t count, bool selfIsA,
          bool trigger, Phase phase) {
  auto& receivers = scratch.receivers;
  Receivers(self, receivers);
  if (trigger) {
    Ref<Collider> otherRef(&other);
    for (auto& r : receivers) {
      if (!r || !otherRef) continue;
      if (phase == Phase::Begin)
        ComponentCalls::TriggerBegin(*r, *otherRef);
      else if (phase == Phase::Stay)
        ComponentCalls::TriggerStay(*r, *otherRef);
      else
        ComponentCalls::TriggerEnd(*r, *otherRef);
    }
    return;
  }
  Collision& col = scratch.collision;
  ViewFrom(col, self, other, pts, count, selfIsA);
  for (auto& r : receivers) {
    if (!r) continue;
    if (phase == Phase::Begin)
      ComponentCalls::ContactBegin(*r, col);
    else if (phase == Phase::Stay)
      ComponentCalls::ContactStay(*r, col);
    else
      ComponentCalls::ContactEnd(*r, col);
  }
}
} // namespace

void PhysicsWorld::Deliver() {
  struct Event {
    const PairData* data;
    const ContactPoint* points;
    Phase phase;
  };
  std::vector<Event> events;
  events.reserve(now_.size() + 8);
  // Both lists are sorted by key: one merge finds what began, stayed and ended.
  size_t j = 0;
  for (const PairData& d : now_) {
    while (j < previous_.size() && previous_[j].key < d.key) {
      const PairData& old = previous_[j++];
      if (old.a && old.b && old.a->shape_ && old.b->shape_) events.push_back({&old, nullptr, Phase::End});
    }
    bool stayed = j < previous_.size() && previous_[j].key == d.key;
    if (stayed) ++j;
    events.push_back({&d, nowPoints_.data() + d.first, stayed ? Phase::Stay : Phase::Begin});
  }
  for (; j < previous_.size(); ++j) {
    const PairData& old = previous_[j];
    if (old.a && old.b && old.a->shape_ && old.b->shape_) events.push_back({&old, nullptr, Phase::End});
  }
  // The lists swap places (their buffers, and so the events' pointers, stay put); handlers that
  // remove colliders leave previous_ alone until the events are done.
  ended_.swap(previous_);
  previous_.swap(now_);
  prevPoints_.swap(nowPoints_);
  Scratch scratch;
  delivering_ = true;
  for (auto& ev : events) {
    const PairData& d = *ev.data;
    // Both sides hear of a contact that was real at the step, even if the first side's handler
    // switches a collider off; a destroyed side hears nothing.
    if (!d.a || !d.b) continue;
    if (ev.phase != Phase::End && (!d.a->shape_ || !d.b->shape_)) continue;
    uint32_t count = ev.points ? d.count : 0;
    Send(scratch, *d.a, *d.b, ev.points, count, true, d.trigger, ev.phase);
    if (!d.a || !d.b) continue;
    Send(scratch, *d.b, *d.a, ev.points, count, false, d.trigger, ev.phase);
  }
  delivering_ = false;
  for (uint64_t id : erasedDuringDelivery_)
    std::erase_if(previous_, [id](const PairData& d) { return d.key.a == id || d.key.b == id; });
  erasedDuringDelivery_.clear();
}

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
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    return o->getUserPointer() != nullptr;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    auto* e = static_cast<PhysicsShape*>(r.m_collisionObject->getUserPointer());
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = e->isBody ? e->ColliderAt(child) : e->collider;
    if (!c) return m_closestHitFraction;
    int layer = c->gameObject().layer();
    if (layer < 0 || layer > 31 || !((static_cast<uint32_t>(mask) >> layer) & 1u)) return m_closestHitFraction;
    if (c->isTrigger && !triggers) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hits.push_back({r.m_hitFraction, n, c});
    m_collisionObject = r.m_collisionObject;
    if (!all) m_closestHitFraction = r.m_hitFraction;
    return all ? m_closestHitFraction : r.m_hitFraction;
  }
};
} // namespace

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, int layerMask, bool hitTriggers) {
  std::vector<RaycastHit> out;
  float len = glm::length(ray.direction);
  if (!(len > 0) || !std::isfinite(len) || !(maxDistance > 0)) return out;
  Vector3 dir = ray.direction / len;
  // A ray far longer than the world loses precision in Bullet's hit fraction: stop it just past
  // the farthest object.
  btVector3 mn, mx;
  broadphase_->getBroadphaseAabb(mn, mx);
  float reach = glm::length(ray.origin - FromBt((mn + mx) * 0.5f)) + glm::length(FromBt(mx - mn)) * 0.5f + 1.0f;
  if (!std::isfinite(reach)) reach = 1e6f;
  float dist = std::min(maxDistance, reach);
  btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * dist);
  RayFilter cb(layerMask, hitTriggers, true, from, to);
  // The default sub-simplex cast misses boxes from a few units away; GJK does not.
  cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  world_->rayTest(from, to, cb);
  for (auto& h : cb.hits) {
    RaycastHit hit;
    hit.distance = h.fraction * dist;
    hit.point = ray.origin + dir * hit.distance;
    hit.normal = glm::normalize(FromBt(h.normal));
    hit.collider = Ref<Collider>(h.collider);
    out.push_back(hit);
  }
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
  return out;
}

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, bool hitTriggers) {
  SyncTransforms();
  auto all = RaycastAll(ray, maxDistance, layerMask, hitTriggers);
  if (all.empty()) return false;
  hit = all.front();
  return true;
}

} // namespace eng
