#include "services/Register.hpp"

#include "engine/core/Registry.hpp"

namespace services_module {

void RegisterTypes() {}

} // namespace services_module
