// Stored preferences read from arbitrary file contents: a corrupt file is set aside and the
// preferences start empty; nothing crashes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("quorvel-fuzz-prefs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d.string();
  }();
  eng::EngineConfig config;
  config.consoleLog = false;
  config.dataDir = dir;
  eng::Engine engine(config);
  {
    std::ofstream out(dir + "/prefs.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  eng::Prefs::Reload();
  (void)eng::Prefs::GetInt("a");
  (void)eng::Prefs::GetFloat("b");
  (void)eng::Prefs::GetString("c");
  eng::Prefs::SetInt("a", 1);
  (void)eng::Prefs::HasKey("a");
  return 0;
}
