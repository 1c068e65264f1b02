#pragma once
// Turns the drawing finger's world positions into the wall's path: thins them by MinInterval,
// makes a spline node of each accepted one, switches the scene's spline over to the stroke at
// its second point (creating the wall there), keeps the wall following the spline, and owns the
// end-of-drawing flag that starts play.
#include <vector>

#include "engine/core/Reactive.hpp"
#include "engine/spline/Spline.hpp"
#include "game/wall/WallMesh.hpp"
#include "toolkit/Singleton.hpp"

// The member below is named after its type, so the class refers to the type by this name.
using WallMeshComponent = WallMesh;

class WallManager : public Quorvel::SingletonComponent<WallManager> {
public:
  // Fields in declaration order.
  eng::Ref<eng::Spline> Sprine;             // the scene's spline; keeps its nodes between strokes
  eng::Ref<WallMeshComponent> WallTemplate; // the wall's template ({"template": "Wall"})
  float MinInterval = 1;                    // world units between accepted points
  eng::Ref<WallMeshComponent> WallMesh;     // the wall of the current stroke
  std::vector<eng::SplineNodePtr> PointerPathes;
  bool StartDraw = false;

  bool EndDraw() const { return _EndDraw.value(); }
  void SetEndDraw(bool value) { _EndDraw.SetValue(value); }
  eng::Observable<bool> OnEndDrawAsObservable() const { return _EndDraw.AsObservable(); }

  // Removes the wall and readies the path for a new stroke.
  void ClearStage();
  // Forgets the points of an unfinished stroke. Its wall, if it has one, stays until the next
  // stroke's second point replaces it (or ClearStage removes it).
  void ResetPath();
  // Offers a world position to the path.
  void AddPath(eng::Vector3 point);
  // Ends the drawing (raises the end-of-drawing flag once).
  void EndPath();

private:
  eng::ReactiveProperty<bool> _EndDraw{false};
  // A point of this stroke would have made the wall longer than WallMesh::kMaxColliders capsules:
  // said once, and the rest of the stroke is dropped.
  bool tooLong_ = false;
};
