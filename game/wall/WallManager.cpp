#include "game/wall/WallManager.hpp"

#include <memory>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "game/wall/WallBudget.hpp"

using namespace eng;

void WallManager::ClearStage() {
  if (WallMesh.IsAlive()) Object::Destroy(WallMesh->gameObjectRef());
  WallMesh = {};
  PointerPathes.clear();
  StartDraw = false;
  SetEndDraw(false);
}

void WallManager::ResetPath() {
  if (EndDraw()) return;
  PointerPathes.clear();
  StartDraw = false;
}

void WallManager::AddPath(Vector3 point) {
  if (EndDraw()) return;
  if (!PointerPathes.empty()) {
    const Vector3 last = PointerPathes.back()->position();
    if (math::SqrMagnitude(point - last) < MinInterval * MinInterval) return;
  }
  // The stage's wall budget, when it has one, may refuse the point.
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
    WallMesh = Instantiate(WallTemplate, WallTemplate->transform().position(), WallTemplate->transform().rotation());
  }
  WallMesh->UpdateSpline(Sprine);
}

void WallManager::EndPath() {
  if (!EndDraw()) SetEndDraw(true);
}
