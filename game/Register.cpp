#include "game/Register.hpp"

#include "engine/core/Registry.hpp"

namespace game_module {

void RegisterTypes() {}

} // namespace game_module
