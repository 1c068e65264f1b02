#include "toolkit/Register.hpp"

#include "engine/core/Registry.hpp"
#include "engine/ui/UiTypes.hpp"
#include "toolkit/ButtonMultiGraphic.hpp"
#include "toolkit/RoundRect.hpp"
#include "toolkit/SafeArea.hpp"
#include "toolkit/SpriteRenderFitCamera.hpp"

namespace toolkit_module {

void RegisterTypes() {
  eng::detail::LeaveOutOfTypeNames("Quorvel::");
  // The toolkit's graphics and buttons take over the fields of the engine's.
  eng::RegisterUiTypes();
  Quorvel::RegisterSafeAreaTypes();
  Quorvel::RegisterRoundRectTypes();
  Quorvel::RegisterButtonMultiGraphicTypes();
}

} // namespace toolkit_module

namespace Quorvel {
void RegisterToolkitTypes() {
  toolkit_module::RegisterTypes();
  RegisterRenderToolkitTypes();
}
} // namespace Quorvel
