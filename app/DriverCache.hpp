#pragma once
// The GL driver's shader cache on disk. Mesa maps its cache files; on a full disk the mapped
// pages cannot be backed and the process dies of SIGBUS inside the driver. A run that draws
// checks the cache folder first and turns the driver's disk cache off when it could not be used.
#include <cstdint>
#include <string>

namespace app {

// Free space below which the cache counts as full.
inline constexpr uint64_t kDriverCacheMinFreeBytes = 128ull << 20;

// The folder Mesa keeps its shader cache in: $MESA_SHADER_CACHE_DIR, else
// $XDG_CACHE_HOME/mesa_shader_cache, else $HOME/.cache/mesa_shader_cache (empty without any).
std::string DriverCacheDir();

// Why `dir` (or, while it does not exist, the nearest folder above it, where it would be made)
// cannot take the cache: not a folder, cannot be written, less than `minFreeBytes` free. Empty
// when it can.
std::string DriverCacheProblem(const std::string& dir, uint64_t minFreeBytes = kDriverCacheMinFreeBytes);

// Before the first GL context: when the cache folder has a problem (and the user has not chosen
// for the driver), sets MESA_SHADER_CACHE_DISABLE=true and says why on stderr. Returns whether it
// turned the cache off.
bool KeepDriverCacheUsable();

} // namespace app
