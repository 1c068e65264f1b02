/*
 * Switches off Mesa's shader cache for this process when its folder cannot be used.
 * KeepDriverCacheUsable gets the folder, asks for a problem with it (an empty string means none)
 * and sets the variable the driver reads, so it has to run before the GL driver starts.
 */
#include "app/DriverCache.hpp"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace app {

// A variable set to an empty string counts as unset, and the next one is tried.
std::string DriverCacheDir() {
  if (const char* d = std::getenv("MESA_SHADER_CACHE_DIR"); d && *d) return d;
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) return std::string(x) + "/mesa_shader_cache";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.cache/mesa_shader_cache";
  return {};
}

std::string DriverCacheProblem(const std::string& dir, uint64_t minFreeBytes) {
  namespace fs = std::filesystem;
  fs::path p = dir;
  std::error_code ec;
  // The folder, or where it would be made.
  while (!p.empty() && !fs::exists(p, ec)) {
    if (ec && ec != std::errc::no_such_file_or_directory) return ec.message();
    // The root is its own parent; without this the climb would not end.
    if (p == p.parent_path()) break;
    p = p.parent_path();
  }
  if (p.empty()) return "no folder";
  if (!fs::is_directory(p, ec)) return p.string() + " is not a folder";
  // Making a file in a folder takes both the write and the search permission.
  if (::access(p.c_str(), W_OK | X_OK) != 0) return p.string() + " cannot be written: " + std::strerror(errno);
  struct statvfs st {};
  if (::statvfs(p.c_str(), &st) != 0) return std::string("no free space known: ") + std::strerror(errno);
  // Blocks open to ordinary users times the block size, widened first: 25600 blocks of 4096 bytes
  // are 100 MiB.
  const uint64_t free = static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
  if (free < minFreeBytes)
    return "full: " + std::to_string(free >> 20) + " MiB free, less than " + std::to_string(minFreeBytes >> 20) +
           " MiB";
  return {};
}

// True only when this call switched the cache off; a usable cache and a variable already set both
// give false.
bool KeepDriverCacheUsable() {
  if (std::getenv("MESA_SHADER_CACHE_DISABLE")) return false; // the user's own choice
  const std::string dir = DriverCacheDir();
  const std::string problem = dir.empty() ? "no cache folder (no HOME)" : DriverCacheProblem(dir);
  if (problem.empty()) return false;
  ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  std::fprintf(stderr, "wallbreak: the GL driver's shader cache %s is off for this run: %s\n",
               dir.empty() ? "" : ("(" + dir + ")").c_str(), problem.c_str());
  return true;
}

} // namespace app
