#pragma once
// Registers MoveObject, BreakableObject, StartDelay and EdgeKeepers with the type registry (scene files, copies).
void RegisterStageObjectTypes();
