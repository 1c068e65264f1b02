#include "toolkit/Register.hpp"

#include "engine/core/Registry.hpp"

namespace toolkit_module {

void RegisterTypes() {}

} // namespace toolkit_module
