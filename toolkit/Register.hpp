#pragma once
// Registers this module's component types with the engine's type registry (call once at start-up).
namespace toolkit_module {
void RegisterTypes();
}
namespace Quorvel {
// The toolkit's registration entry point: all of its types (after eng::RegisterEngineTypes).
void RegisterToolkitTypes();
} // namespace Quorvel
