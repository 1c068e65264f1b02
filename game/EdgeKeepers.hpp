#pragma once
// On the object that holds a stage's board edges (colliders around the ground that only walkers
// meet). While the stage changer replaces a stage, the old one stays in the physics world until
// the new one is in place; where the boards differ, the old edges stand on the new board and
// would shove the new walkers off their starts. So when the edges of another stage come in, the
// old ones leave the physics world: their colliders are switched off. The old stage's walkers,
// the only ones the edges held, have had their colliders switched off before then.
#include "engine/core/Component.hpp"

class EdgeKeepers : public eng::Component {
public:
  // Switches this stage's edge colliders off (another stage's edges have come in).
  void Retire();
  bool retired() const { return retired_; }

protected:
  void OnEnable() override;

private:
  bool retired_ = false;
};
