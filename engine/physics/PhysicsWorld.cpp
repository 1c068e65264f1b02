/*
 * Keeps a Bullet world in step with the engine's colliders and rigid bodies. Adding a component
 * makes a registry entry for it; a static or trigger collider gets a Bullet object of its own,
 * while a solid collider under a body lends its shape to the body's object, which is then built
 * anew. Changed settings and scales go the same way: take out, rebuild, put back. A fixed step
 * pushes transforms in, simulates, writes poses back and then hands out contacts. A component's
 * pointer to its entry (shape_ or body_) marks it as registered, so a repeated add or remove
 * returns early.
 */
#include "engine/physics/PhysicsWorld.hpp"

#include <algorithm>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneData.hpp"
#include "engine/physics/ContactDelivery.hpp"
#include "engine/physics/Raycasts.hpp"
#include "engine/physics/ShapeBuilder.hpp"

namespace eng {

namespace {
// A body entry has a null collider, so its layer has to come from the rigid body's object.
int LayerOf(const PhysicsShape& s) {
  if (s.isBody) return s.rigidbody->gameObject().layer();
  return s.collider->gameObject().layer();
}
} // namespace

// Bullet asks this before it keeps an overlapping pair. The user pointer leads back to the entry,
// and an object without one pairs with nothing.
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

// The order matters: the dispatcher needs the configuration, the world needs all four parts, and
// the sync and ApplySettings need the world.
PhysicsWorld::PhysicsWorld() {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  auto broadphase = std::make_unique<BalancedDbvtBroadphase>();
  balanced_ = broadphase.get();
  broadphase_ = std::move(broadphase);
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ =
      std::make_unique<RestingStaticsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  // Only active objects get their bounding boxes refreshed each step. Statics sleep (see
  // AddCollider), so after a few steps they settle in the broadphase's static tree; one that
  // moves is refreshed once, by PlaceStandalone.
  world_->setForceUpdateAllAabbs(false);
  sync_ = std::make_unique<TransformSync>(*world_, registry_, static_cast<TransformSync::Rebuilder&>(*this));
  filter_ = std::make_unique<PhysicsFilter>(this);
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  ApplySettings();
}

// Objects leave the Bullet world while it still exists, and components lose their pointers to
// entries that are about to be freed. Empty registry slots are skipped.
PhysicsWorld::~PhysicsWorld() {
  for (auto& e : registry_.entries()) {
    if (!e) continue;
    if (e->collider && sync_->Watches(e->collider->transform())) e->collider->transform().SetWatcher(nullptr);
    if (e->inWorld) Extract(*e);
    if (e->collider) e->collider->shape_ = nullptr;
    if (e->isBody && e->rigidbody) e->rigidbody->body_ = nullptr;
  }
  registry_.Clear();
}

PhysicsWorld* PhysicsWorld::Find() {
  Engine* e = Engine::Current();
  return e ? e->FindSystem<PhysicsWorld>() : nullptr;
}

PhysicsWorld& PhysicsWorld::Get() { return Engine::Get().System<PhysicsWorld>(); }

void PhysicsWorld::ApplySettings() {
  const ProjectSettings& s = Engine::Get().settings();
  // Bit j of mask i says whether layers i and j collide: a layer that meets only layers 0 and 3
  // gets 1 + 8 = 9.
  layerMasks_.assign(32, ~0u);
  for (int i = 0; i < 32; ++i) {
    uint32_t m = 0;
    for (int j = 0; j < 32; ++j)
      if (s.LayersCollide(i, j)) m |= 1u << j;
    layerMasks_[static_cast<size_t>(i)] = m;
  }
  if (s.extra.isObject() && s.extra.contains("physics")) {
    const Json& p = s.extra["physics"];
    if (p.contains("gravity")) {
      const Json& g = p["gravity"];
      if (g.isArray() && g.size() == 3 && g[0].isNumber() && g[1].isNumber() && g[2].isNumber())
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
  // Bullet's world setter also writes the new gravity into its active bodies, so those with
  // useGravity off must be set back to zero.
  for (auto& e : registry_.entries())
    if (e && e->isBody && e->inWorld) {
      auto* body = static_cast<btRigidBody*>(e->object.get());
      if (!e->rigidbody->useGravity) body->setGravity(btVector3(0, 0, 0));
    }
}

// Layers are checked first, and the range test keeps the shift below 32. With a mask of 9, layer 3
// passes (9 >> 3 is 1) and layer 1 fails (9 >> 1 is 4, whose lowest bit is 0).
bool PhysicsWorld::Pairable(const PhysicsShape& a, const PhysicsShape& b) const {
  int la = LayerOf(a), lb = LayerOf(b);
  if (la < 0 || la > 31 || lb < 0 || lb > 31) return false;
  if (!((layerMasks_[static_cast<size_t>(la)] >> lb) & 1u)) return false;
  if (a.rigidbody && a.rigidbody == b.rigidbody) return false; // parts of one body
  bool trigger = (a.collider && a.collider->isTrigger) || (b.collider && b.collider->isTrigger);
  // A standalone collider's entry has no rigidbody, so a trigger and a static, or two static
  // triggers, are turned down here.
  if (trigger) return a.rigidbody || b.rigidbody;
  auto dynamic = [](const PhysicsShape& s) { return s.isBody && !s.rigidbody->isKinematic; };
  return dynamic(a) || dynamic(b);
}

// Group 1 and mask -1 let everything through, because the overlap filter decides on pairs instead.
// An entry without an object stays out of the world.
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

// Ends in one of three ways: a solid collider becomes a part of its body, a trigger under a body
// gets a kinematic object that follows it, and the rest become sleeping statics. When no shape can
// be built, the entry stays without an object, so RemoveCollider still finds it.
void PhysicsWorld::AddCollider(Collider& c) {
  registry_.Changed();
  if (c.shape_) return;
  PhysicsShape& s = registry_.Add();
  s.collider = &c;
  c.shape_ = &s;

  Ref<Rigidbody> rb = c.attachedRigidbody();
  PhysicsShape* body = rb && rb->body_ ? rb->body_ : nullptr;
  Vector3 scale = c.transform().lossyScale();
  s.builtScale = scale;
  if (body && !c.isTrigger) {
    if (c.kind() == ColliderKind::Mesh) {
      Log::Error("MeshCollider on '" + c.gameObject().name() +
                 "': a triangle mesh cannot move with a rigid body; it takes no part");
      return;
    }
    s.shape = BuildShape(c, s, scale, sharedShapes_);
    if (!s.shape) return;
    s.owner = body;
    body->parts.push_back(&c);
    RebuildBody(*body);
    return;
  }
  auto shape = BuildShape(c, s, scale, sharedShapes_);
  if (!shape) {
    if (c.kind() == ColliderKind::Mesh)
      Log::Error("MeshCollider on '" + c.gameObject().name() + "': no triangles, or an index out of range");
    return;
  }
  s.shape = std::move(shape);
  CollisionObjectPtr obj = objects_.Make();
  obj->setCollisionShape(s.shape.get());
  // The component may exist before its body is in the world. The collider then counts as static
  // until AddBody removes it and adds it again.
  s.rigidbody = rb ? rb.Get() : nullptr;
  if (!body) s.rigidbody = nullptr;
  int flags = obj->getCollisionFlags();
  if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (s.rigidbody) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    // Never falling asleep keeps its bounding box among those refreshed each step, which a shape
    // that follows a body needs.
    obj->setActivationState(DISABLE_DEACTIVATION);
    registry_.Poll(s);
  } else {
    sync_->Watch(c);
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
  sync_->PlaceStandalone(s, true);
  Insert(s); // computes the bounding box from the pose just set
}

// A part is taken off its body's list before the rebuild, so the new body no longer includes it.
// The entry is erased last, as the steps before still read it.
void PhysicsWorld::RemoveCollider(Collider& c) {
  registry_.Changed();
  PhysicsShape* s = c.shape_;
  if (!s) return;
  c.shape_ = nullptr;
  uint64_t id = s->id;
  contacts_.Forget(id);
  if (s->owner) {
    PhysicsShape* body = s->owner;
    std::erase(body->parts, &c);
    s->owner = nullptr;
    RebuildBody(*body); // the body lets go of the shape before it is freed
  } else {
    Extract(*s);
    // Mirrors AddCollider, which watches only colliders that have an object and follow no body.
    if (!s->rigidbody && s->object) sync_->Unwatch(c);
  }
  registry_.Erase(s);
}

// The collider gets a new entry built from its current settings; one that is inactive or disabled
// is only removed.
void PhysicsWorld::RebuildCollider(Collider& c) {
  if (!c.shape_) return;
  RemoveCollider(c);
  if (c.isActiveAndEnabled()) AddCollider(c);
}

// body_ is set before the colliders are added again, since AddCollider looks there for the body to
// join. Three solid box colliders that were static cause four builds: one empty, then one per
// part.
void PhysicsWorld::AddBody(Rigidbody& rb) {
  registry_.Changed();
  if (rb.body_) return;
  PhysicsShape& s = registry_.Add();
  s.isBody = true;
  s.rigidbody = &rb;
  rb.body_ = &s;
  registry_.Poll(s);
  RebuildBody(s);
  // Colliders already in the world as statics (or following nothing) now move with the body.
  for (auto& c : rb.gameObject().GetComponentsInChildren<Collider>())
    if (c->shape_ && c->attachedRigidbody().Get() == &rb) {
      RemoveCollider(*c);
      AddCollider(*c);
    }
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
  registry_.Changed();
  PhysicsShape* s = rb.body_;
  if (!s) return;
  // The velocities are kept in the component, where RebuildBody picks them up if the body is added
  // again.
  auto* body = static_cast<btRigidBody*>(s->object.get());
  if (body) {
    rb.velocity_ = FromBt(body->getLinearVelocity());
    rb.angularVelocity_ = FromBt(body->getAngularVelocity());
  }
  // Gathered first, because RemoveCollider erases entries from the list being walked. Parts are
  // matched by owner, followers by rigidbody.
  std::vector<Collider*> attached;
  for (auto& e : registry_.entries())
    if (e && e->collider && (e->owner == s || (!e->owner && e->rigidbody == &rb))) attached.push_back(e->collider);
  for (Collider* c : attached) RemoveCollider(*c);
  Extract(*s);
  rb.body_ = nullptr;
  registry_.Erase(s);
  // With body_ now null, AddCollider no longer finds this body, so the colliders become static or
  // join another body that attachedRigidbody reports.
  for (Collider* c : attached)
    if (c->isActiveAndEnabled()) AddCollider(*c);
}

void PhysicsWorld::BodySettingsChanged(Rigidbody& rb) {
  if (rb.body_) RebuildBody(*rb.body_);
}

void PhysicsWorld::RebuildBody(PhysicsShape& s) {
  registry_.Changed();
  Rigidbody& rb = *s.rigidbody;
  Vector3 vel = rb.velocity_, ang = rb.angularVelocity_;
  if (s.object) {
    auto* old = static_cast<btRigidBody*>(s.object.get());
    vel = FromBt(old->getLinearVelocity());
    ang = FromBt(old->getAngularVelocity());
  }
  // The world and the object hold plain pointers, so the object leaves the world before it is
  // released, and is released before the compound shape it may use.
  Extract(s);
  s.object.reset();
  s.compound.reset();
  s.object = BuildBody(s, vel, ang);
  Transform& bt = rb.transform();
  s.seenChange = bt.changeCount();
  s.builtScale = bt.lossyScale();
  // A body with no collider simulates (it falls, carries its object) but touches nothing.
  Insert(s);
  // Must follow Insert: adding a dynamic body to the world gives it the world's gravity.
  if (!rb.useGravity) static_cast<btRigidBody*>(s.object.get())->setGravity(btVector3(0, 0, 0));
}

// Works on a copy, as each RebuildCollider erases from and appends to parts. The last rebuild
// records the new scale even for a body without parts.
void PhysicsWorld::BodyRescaled(PhysicsShape& s) {
  for (Collider* c : std::vector<Collider*>(s.parts)) RebuildCollider(*c);
  RebuildBody(s);
}

void PhysicsWorld::SyncTransforms() { sync_->Sync(); }

void PhysicsWorld::FixedStep(float dt) {
  SyncTransforms();
  // One substep as long as dt: a dt of 0.02 advances the world by a single step of 0.02, with no
  // remainder to interpolate.
  world_->stepSimulation(dt, 1, dt);
  ++steps_;
  sync_->WriteBack();
  contacts_.Collect(*dispatcher_);
  contacts_.Deliver(contactSink_);
}

// Uses the poses as last synced, unlike Raycast, which syncs first.
std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, int layerMask, bool hitTriggers) {
  return RaycastWorld(*world_, ray, maxDistance, layerMask, hitTriggers);
}

// Collects every hit and takes the first, which is the nearest as the list is sorted. On a miss
// `hit` is left as it was.
bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, bool hitTriggers) {
  SyncTransforms();
  auto all = RaycastAll(ray, maxDistance, layerMask, hitTriggers);
  if (all.empty()) return false;
  hit = all.front();
  return true;
}

} // namespace eng
