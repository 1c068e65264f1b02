#pragma once
// Registers this module's component types with the engine's type registry (call once at start-up).
namespace toolkit_module {
void RegisterTypes();
}
