#pragma once
// Registers this module's component types with the engine's type registry (call once at start-up).
namespace game_module {
void RegisterTypes();
// The game's registration entry point (after the engine's, the toolkit's and the services'):
// the game's types, the wall's and the texture tiling.
void RegisterGameTypes();
} // namespace game_module
