#pragma once
// The engine's systems in the order they run: the table an engine is made with unless its
// configuration names another (eng::RegisterEngineTypes makes it the program's standard table).
#include "engine/core/SystemTable.hpp"

namespace eng {
// Window > Physics > ScriptedInput > Ui > Events > Navigation > WebRequests > Audio > Renderer
SystemTable EngineSystems();
// Puts those of EngineSystems() that it lacks in the program's standard table, in that order
// (RegisterEngineTypes calls this; so may a layer that adds its own systems after the engine's).
void AddEngineSystemsToStandard();
} // namespace eng
