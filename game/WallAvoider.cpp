#include "game/WallAvoider.hpp"

#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneQueries.hpp"
#include "engine/core/Transform.hpp"
#include "engine/mesh/MeshComponents.hpp"
#include "engine/physics/Physics.hpp"
#include "game/wall/WallManager.hpp"

using namespace eng;

void WallAvoider::OnStart() {
  agent_ = GetComponent<NavMeshAgent>();
  if (agent_.isAlive()) agent_->plansAroundCarvings = true;
  Paint();
  Subscribe();
}

void WallAvoider::OnFrame() { Subscribe(); }

// The body look of a generated walker is its child "Body"; a walker without one is tinted itself.
void WallAvoider::Paint() {
  std::vector<Ref<MeshRenderer>> bodies;
  for (auto& r : gameObject().GetComponentsInChildren<MeshRenderer>())
    if (r->gameObject().name() == "Body") bodies.push_back(r);
  if (bodies.empty())
    if (Ref<MeshRenderer> own = GetComponent<MeshRenderer>()) bodies.push_back(own);
  for (auto& r : bodies)
    if (Ref<Material> m = r->material()) m->SetColor(Tint);
}

// The wall manager lives in the base scene, which may arrive a frame after the stage.
void WallAvoider::Subscribe() {
  if (subscribed_) return;
  Ref<WallManager> manager = FindObjectOfType<WallManager>();
  if (manager.isNull()) return;
  subscribed_ = true;
  // The flag's value at subscription is no lift of this stage: it may still be up from the
  // previous one, with that stage's wall.
  subscribing_ = true;
  AddTo(manager->OnEndDrawAsObservable().Subscribe([this](const bool& v) {
    if (!v) carved_ = false;
    if (v && !subscribing_) OnLift();
  }),
        *this);
  subscribing_ = false;
}

void WallAvoider::OnLift() {
  Ref<WallManager> manager = FindObjectOfType<WallManager>();
  if (manager.isNull() || !manager->WallMesh.isAlive()) return; // a tap: no wall
  WallMesh& wall = *manager->WallMesh;
  std::vector<NavCarveCylinder> cylinders;
  cylinders.reserve(wall.Colliders.size());
  for (auto& c : wall.Colliders) {
    auto* capsule = c.isAlive() ? dynamic_cast<CapsuleCollider*>(c.Get()) : nullptr;
    if (!capsule || !capsule->enabled() || capsule->isTrigger) continue;
    const Vector3 centre = capsule->transform().TransformPoint(capsule->center);
    cylinders.push_back({centre - Vector3(0, capsule->height * 0.5f, 0), capsule->radius + Margin, capsule->height});
  }
  carved_ = NavMesh::Carve(gameObject().scene(), wall.gameObjectRef(), std::move(cylinders));
}
