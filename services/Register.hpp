#pragma once
// Registers this module's component types with the engine's type registry (call once at start-up).
namespace services_module {
void RegisterTypes();
// The services' registration entry point (after the engine's and the toolkit's).
inline void RegisterServicesTypes() { RegisterTypes(); }
} // namespace services_module
