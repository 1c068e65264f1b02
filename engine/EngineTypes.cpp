#include "engine/EngineTypes.hpp"

#include "engine/EngineSystems.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/core/CoreTypes.hpp"
#include "engine/input/Camera.hpp"
#include "engine/mesh/MeshComponents.hpp"
#include "engine/navigation/Navigation.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/render/DrawTypes.hpp"
#include "engine/render/RenderTypes.hpp"
#include "engine/spline/Spline.hpp"
#include "engine/ui/UiTypes.hpp"

namespace eng {

void RegisterEngineTypes() {
  RegisterCoreTypes();
  RegisterRenderTypes();
  RegisterDrawTypes();
  RegisterMeshTypes();
  RegisterSplineTypes();
  RegisterPhysicsTypes();
  RegisterNavigationTypes();
  RegisterAnimTypes();
  RegisterInputTypes();
  RegisterUiTypes();
  // The systems every engine of the program is made with (unless its configuration names others).
  AddEngineSystemsToStandard();
}

} // namespace eng
