#pragma once
// A button that tints a whole list of graphics (kept in a MultiTargetGraphics on the same
// object) to the state colour at once, instead of one target graphic.
#include <vector>

#include "engine/ui/Graphic.hpp"
#include "engine/ui/Selectable.hpp"

namespace Quorvel {

class MultiTargetGraphics : public eng::Component {
public:
  const std::vector<eng::Ref<eng::Graphic>>& TargetGraphics() const { return _TargetGraphics; }
  std::vector<eng::Ref<eng::Graphic>> _TargetGraphics;
};

class ButtonMultiGraphic : public eng::Button {
protected:
  // Fades every listed graphic to the colour block's entry for `state` (no multiplier), over the
  // fade duration in unscaled time, alpha included; at once when `instant`.
  void DoStateTransition(eng::SelectionState state, bool instant) override;
  void OnCreate() override;

private:
  eng::Ref<MultiTargetGraphics> MultiTargetGraphicsRef();
  eng::Ref<MultiTargetGraphics> _MultiTargetGraphics;
};

void RegisterButtonMultiGraphicTypes();

} // namespace Quorvel
