#pragma once
// Registers this module's component types with the engine's type registry (call once at start-up).
namespace game_module {
void RegisterTypes();
}
