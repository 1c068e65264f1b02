#pragma once
// The GL copy of a texture, kept in the texture's gpuHandle and refreshed when its gpuVersion
// moves on.
#include <cstdint>

namespace eng {

class Texture2D;
class GlDevice;

// The GL texture name for `texture`, uploaded first when stale. Needs a current device.
uint32_t GlTextureOf(Texture2D& texture, GlDevice& device);
// Makes textures free their GL copy when they go away (installed once per process).
void InstallTextureGpuHook();

} // namespace eng
