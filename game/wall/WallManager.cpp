#include "game/wall/WallManager.hpp"

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneQueries.hpp"
#include "game/wall/WallBudget.hpp"
#include "game/wall/Water.hpp"

using namespace eng;

void WallManager::ClearStage() {
  if (WallMesh.isAlive()) Object::Destroy(WallMesh->gameObjectRef());
  WallMesh = {};
  PointerPathes.clear();
  StartDraw = false;
  tooLong_ = false;
  SetEndDraw(false);
}

void WallManager::ResetPath() {
  if (EndDraw()) return;
  PointerPathes.clear();
  StartDraw = false;
  tooLong_ = false;
}

void WallManager::AddPath(Vector3 point) {
  if (EndDraw()) return;
  if (!PointerPathes.empty()) {
    const Vector3 last = PointerPathes.back()->position();
    if (math::SqrMagnitude(point - last) < MinInterval * MinInterval) return;
    if (tooLong_) return;
    const Vector3 step = point - last;
    const double along = std::sqrt(static_cast<double>(step.x) * step.x + static_cast<double>(step.y) * step.y +
                                   static_cast<double>(step.z) * step.z);
    const float length = static_cast<float>((StartDraw ? Sprine->length() : 0.0) + along);
    const WallMeshComponent& wall = StartDraw ? *WallMesh : *WallTemplate;
    const double needed = wall.CollidersFor(length);
    if (needed > WallMeshComponent::kMaxColliders) {
      tooLong_ = true;
      Log::Error("WallManager: the point " + text::Of(point) + " would make the wall " + text::Of(length) +
                 " units long, " +
                 (std::isfinite(needed) ? text::Of(needed) + " capsules" : std::string("no count of capsules")) +
                 " where at most " + std::to_string(WallMeshComponent::kMaxColliders) +
                 " are laid; the rest of this stroke is dropped");
      return;
    }
  }
  // No wall on water, nor across it; then the stage's wall budget, when it has one, may refuse
  // the point.
  if (!Water::Allows(PointerPathes, point)) return;
  if (!WallBudget::Allows(PointerPathes, point)) return;
  auto node = std::make_shared<SplineNode>(point, point + Vector3(0.001f, 0, 0));
  PointerPathes.push_back(node);
  if (PointerPathes.size() < 2) return;
  if (StartDraw) {
    Sprine->AddNode(node);
  } else {
    // The stroke's nodes go in before the old ones come out, so the spline never drops below
    // two nodes.
    const size_t old = Sprine->nodes().size();
    for (auto& n : PointerPathes) Sprine->AddNode(n);
    for (size_t i = old; i-- > 0;) Sprine->RemoveNode(Sprine->nodes()[i]);
    StartDraw = true;
    // A stroke forgotten by ResetPath may have left its wall: this stroke's wall takes its place.
    // Kept, it would stay in the scene with its capsules and go on re-bending along the spline,
    // out of reach of ClearStage, one more for every such stroke for as long as the scene lives.
    if (WallMesh.isAlive()) Object::Destroy(WallMesh->gameObjectRef());
    WallMesh = Instantiate(WallTemplate, WallTemplate->transform().position(), WallTemplate->transform().rotation());
  }
  WallMesh->UpdateSpline(Sprine);
}

void WallManager::EndPath() {
  if (!EndDraw()) SetEndDraw(true);
}
