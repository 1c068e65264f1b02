#pragma once
// Ground where no wall can be laid: a rectangle of water (its object's position in the middle,
// `Size` across in x and z, the object's rotation ignored). The wall manager refuses a stroke
// point inside any water of the loaded stages, and a point whose segment from the stroke's last
// point would cross water, so a wall never stands on it or bridges it: a stroke that runs into
// water stops growing at its edge until the finger comes back out on the same side. Walkers
// wade through it as over any ground. A stage without water draws as before.
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/spline/Spline.hpp"

class Water : public eng::Component {
public:
  eng::Vector2 Size{2, 2}; // x and z extents in world units

  bool Contains(eng::Vector3 p) const;
  // Whether the segment a-b touches the rectangle (a point on its edge counts).
  bool Crosses(eng::Vector3 a, eng::Vector3 b) const;

  // The wall manager's check: whether `point` may join the stroke whose accepted nodes are
  // `path`, given every enabled water.
  static bool Allows(const std::vector<eng::SplineNodePtr>& path, eng::Vector3 point);

protected:
  void OnEnable() override;
  void OnDisable() override;
};
