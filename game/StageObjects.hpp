#pragma once
// Registers MoveObject and BreakableObject with the type registry (scene files, copies).
void RegisterStageObjectTypes();
