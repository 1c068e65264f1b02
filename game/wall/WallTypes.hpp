#pragma once
// Registers the wall-drawing components (MouseCheck, WallManager, WallMesh, MeshBenderCustom).
void RegisterWallTypes();
