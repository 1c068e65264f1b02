/*
 * Adds the module's component types to the engine's type registry under plain names, then
 * registers the start-up hook.
 */
#include "services/Register.hpp"

#include "engine/core/Registry.hpp"
#include "services/ChangeRectTransformDimensionsComponent.hpp"
#include "services/PreferencesSaver.hpp"
#include "services/RuntimeInitializer.hpp"
#include "services/SampleButtonShare.hpp"
#include "services/SocialShare.hpp"

namespace services_module {

void RegisterTypes() {
  eng::detail::LeaveOutOfTypeNames("Quorvel::"); // the services' components live in the maker's namespace too
  auto& reg = eng::TypeRegistry::Get();
  reg.Add<RuntimeInitializer>("RuntimeInitializer");
  reg.Add<PreferencesSaver>("PreferencesSaver");
  reg.Add<Quorvel::SocialShareCallbackAndroid>("SocialShareCallbackAndroid");
  reg.Add<Quorvel::SampleButtonShare>("SampleButtonShare");
  reg.Add<Quorvel::ChangeRectTransformDimensionsComponent>("ChangeRectTransformDimensionsComponent");
  // A repeated call adds no second hook, because RegisterStartupHook tests a flag kept beside the
  // hook list.
  RuntimeInitializer::RegisterStartupHook();
}

} // namespace services_module
