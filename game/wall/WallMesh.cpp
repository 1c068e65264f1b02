#include "game/wall/WallMesh.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Errors.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/mesh/MeshComponents.hpp"

using namespace eng;

namespace {
// The walls on objects, for IsWallObject; per thread, as engines are. Never freed, so that a wall
// destroyed late in the process's exit still finds the list.
std::vector<const WallMesh*>& Walls() {
  thread_local auto* walls = new std::vector<const WallMesh*>();
  return *walls;
}
} // namespace

void WallMesh::OnCreate() {
  auto& walls = Walls();
  if (std::find(walls.begin(), walls.end(), this) == walls.end()) walls.push_back(this);
}

WallMesh::~WallMesh() { std::erase(Walls(), this); }

bool WallMesh::IsWallObject(const GameObject& g) {
  for (const WallMesh* w : Walls())
    if (&w->gameObject() == &g) return true;
  return false;
}

void WallMesh::OnStart() {
  Ref<MeshRenderer> renderer = GetComponent<MeshRenderer>();
  if (renderer.isNull()) throw InvalidOperationError("WallMesh on '" + gameObject().name() + "': no MeshRenderer");
  renderer->SetMaterial(eng::Material::CreateCopy(*Material));
  MeshBender->SetSource(eng::SourceMesh::Build(SourceMesh).Scale(Vector3(1, 1, 1)));
  MeshBender->SetMode(MeshBenderCustom::FillingMode::Repeat);
}

void WallMesh::UpdateSpline(const Ref<Spline>& spline) {
  MeshBender->SetInterval(spline, 0, 0);
  if (!isInit) {
    isInit = true;
    CreateCollider(spline->GetSampleAtDistance(0).location);
  }
  if (!(ColliderRadius > 0))
    throw InvalidOperationError("WallMesh on '" + gameObject().name() +
                                "': ColliderRadius must be greater than 0 (was " + text::Of(ColliderRadius) + ")");
  for (float d = lastLength + ColliderRadius;
       d <= spline->length() && Colliders.size() < static_cast<size_t>(kMaxColliders); d += ColliderRadius) {
    lastLength = d;
    CreateCollider(spline->GetSampleAtDistance(d).location);
  }
}

double WallMesh::CollidersFor(float length) const {
  const double n = 1.0 + std::floor(static_cast<double>(length) / static_cast<double>(ColliderRadius));
  return std::isfinite(n) && ColliderRadius > 0 && length >= 0 ? n : HUGE_VAL;
}

Ref<CapsuleCollider> WallMesh::CreateCollider(Vector3 position) {
  Ref<GameObject> obj = GameObject::Create("WallCollider");
  obj->SetTag("Wall");
  // The wall's layer, so that the project's collision matrix treats its capsules as wall.
  obj->SetLayer(gameObject().layer());
  // Shaped while inactive, so the physics world builds the capsule once, when it wakes.
  obj->SetActive(false);
  obj->transform().SetParent(&transform(), true);
  // Replaces the world position that SetParent preserved, so the spline location is read in the
  // wall's own space.
  obj->transform().SetLocalPosition(position);
  Ref<CapsuleCollider> capsule = obj->AddComponent<CapsuleCollider>();
  capsule->radius = ColliderRadius;
  capsule->height = ColliderHeight;
  capsule->center = ColliderOffset;
  obj->SetActive(true);
  Colliders.push_back(capsule);
  return capsule;
}
