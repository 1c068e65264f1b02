#include "engine/core/Prefs.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <variant>
#include <vector>

#include "engine/core/EngineConfig.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/RunningEngine.hpp"
#include "engine/core/Services.hpp"

namespace eng {
namespace {

using Value = std::variant<int, float, std::string>;

struct PrefsState {
  bool loaded = false;
  std::string path;
  std::map<std::string, Value> values;
  // Set when the file was there but not read whole and could not be moved out of the way: a
  // save would replace the player's data with this run's, so saves are refused.
  std::string notSavedBecause;
  Prefs::WriteHook hook;
};
// Each engine has its own preferences, read from its data directory on first use.
PrefsState& S() { return CurrentService<PrefsState>(); }

std::string DataDir() {
  const EngineConfig* config = RunningEngineConfig();
  if (config && !config->dataDir.empty()) return config->dataDir;
  std::string appId = config ? config->appId : EngineConfig{}.appId;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/" + appId;
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/" + appId;
  return "./" + appId;
}

// A stored number that its type cannot hold (an integer past int, a float past float's range)
// makes the file damaged: converting it would be undefined or give some other value.
int ReadInt(const nlohmann::json& v, const std::string& key) {
  if (v.is_number_unsigned()) {
    if (v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())) return v.get<int>();
  } else if (v.is_number_integer()) {
    const int64_t i = v.get<int64_t>();
    if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) return static_cast<int>(i);
  } else if (v.is_number_float()) {
    const double d = v.get<double>();
    if (d > std::numeric_limits<int>::min() - 1.0 && d < std::numeric_limits<int>::max() + 1.0)
      return static_cast<int>(d);
  } else {
    return v.get<int>(); // not a number: the library's type error
  }
  throw std::runtime_error("entry '" + key + "' is out of the integer range");
}

float ReadFloat(const nlohmann::json& v, const std::string& key) {
  if (!v.is_number()) return v.get<float>(); // not a number: the library's type error
  const double d = v.get<double>();
  if (!(std::fabs(d) <= std::numeric_limits<float>::max()))
    throw std::runtime_error("entry '" + key + "' is out of the float range");
  return static_cast<float>(d);
}

// Reads the whole file. False with `error` (errno's text) when it is there but cannot be read;
// a missing file reads as no text at all.
bool ReadFile(const std::string& path, std::string& text, bool& missing, std::string& error) {
  missing = false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      missing = true;
      return true;
    }
    error = std::strerror(errno);
    return false;
  }
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

// Renames a damaged file to the first free name of <file>.corrupt, <file>.corrupt.2, ... so an
// earlier damaged file kept aside stays as it is. The new name, or empty with `error`.
std::string KeepAside(const std::string& path, std::string& error) {
  for (int n = 1; n <= 100; ++n) {
    std::string aside = path + ".corrupt" + (n == 1 ? "" : "." + std::to_string(n));
    std::error_code ec;
    if (std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found) {
      if (ec && ec != std::errc::no_such_file_or_directory) {
        error = ec.message();
        return {};
      }
      continue;
    }
    if (::rename(path.c_str(), aside.c_str()) != 0) {
      error = std::strerror(errno);
      return {};
    }
    return aside;
  }
  error = "every name from " + path + ".corrupt to " + path + ".corrupt.100 is taken";
  return {};
}

void ReadEntry(PrefsState& s, const std::string& k, const nlohmann::json& v) {
  if (!v.is_object() || !v.contains("t") || !v.contains("v")) throw std::runtime_error("bad entry '" + k + "'");
  if (!v["t"].is_string()) throw std::runtime_error("bad type of entry '" + k + "'");
  std::string t = v["t"].get<std::string>();
  try {
    if (t == "i")
      s.values[k] = ReadInt(v["v"], k);
    else if (t == "f")
      s.values[k] = ReadFloat(v["v"], k);
    else if (t == "s")
      s.values[k] = v["v"].get<std::string>();
    else
      throw std::runtime_error("bad type of entry '" + k + "'");
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error("entry '" + k + "': " + e.what());
  }
}

void EnsureLoaded() {
  PrefsState& s = S();
  std::string path = Prefs::filePath();
  if (s.loaded && s.path == path) return;
  s.loaded = true;
  s.path = path;
  s.values.clear();
  s.notSavedBecause.clear();
  std::string text, error;
  bool missing = false;
  if (!ReadFile(path, text, missing, error)) {
    // There, but unreadable (permissions, an I/O error): the player's data may well be in it, so
    // it is never replaced by what this run has.
    s.notSavedBecause = "the file there could not be read (" + error + ")";
    Log::Error("Stored preferences " + path + " cannot be read: " + error +
               "; starting with empty preferences, and the file is not saved over");
    return;
  }
  if (missing) return; // no file yet: empty preferences
  std::vector<std::string> bad;
  try {
    nlohmann::json j = nlohmann::json::parse(text);
    if (!j.is_object()) throw std::runtime_error("not an object");
    for (auto& [k, v] : j.items()) {
      try {
        ReadEntry(s, k, v);
      } catch (const std::exception& e) {
        bad.push_back(e.what());
      }
    }
  } catch (const std::exception& e) {
    s.values.clear();
    bad = {e.what()};
  }
  if (bad.empty()) return;
  std::string why;
  for (auto& b : bad) why += (why.empty() ? "" : "; ") + b;
  // Whole or in part, the file is kept as it was for a look later; the entries that read stay.
  const std::string kept = s.values.empty() ? "starting with empty preferences"
                                            : "keeping the " + std::to_string(s.values.size()) + " entries that read";
  std::string asideError;
  std::string aside = KeepAside(path, asideError);
  if (aside.empty()) {
    s.notSavedBecause = "the damaged file there could not be kept aside (" + asideError + ")";
    Log::Error("Stored preferences " + path + " are corrupt (" + why + "); could not be kept aside: " + asideError +
               "; " + kept + ", and the file is not saved over");
    return;
  }
  Log::Error("Stored preferences " + path + " are corrupt (" + why + "); kept aside as " + aside + ", " + kept);
}

template <typename T>
T GetAs(const std::string& key, T fallback) {
  EnsureLoaded();
  auto it = S().values.find(key);
  if (it == S().values.end()) return fallback;
  // The stored type must match exactly: after SetInt("n", 3), GetFloat("n", 1.5) returns 1.5, not
  // 3.
  if (auto* v = std::get_if<T>(&it->second)) return *v;
  return fallback;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // One call may take only part: if 60 of 100 bytes are taken, the next call sends 40 from
    // offset 60.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

} // namespace

std::string Prefs::filePath() { return DataDir() + "/prefs.json"; }

void Prefs::SetInt(const std::string& key, int value) {
  EnsureLoaded();
  S().values[key] = value;
}
int Prefs::GetInt(const std::string& key, int fallback) { return GetAs<int>(key, fallback); }
void Prefs::SetFloat(const std::string& key, float value) {
  EnsureLoaded();
  S().values[key] = value;
}
float Prefs::GetFloat(const std::string& key, float fallback) { return GetAs<float>(key, fallback); }
void Prefs::SetString(const std::string& key, const std::string& value) {
  EnsureLoaded();
  S().values[key] = value;
}
std::string Prefs::GetString(const std::string& key, const std::string& fallback) {
  return GetAs<std::string>(key, fallback);
}
bool Prefs::HasKey(const std::string& key) {
  EnsureLoaded();
  return S().values.count(key) > 0;
}
void Prefs::DeleteKey(const std::string& key) {
  EnsureLoaded();
  S().values.erase(key);
}
void Prefs::DeleteAll() {
  EnsureLoaded();
  S().values.clear();
}
// Unsaved changes are lost, since the next access clears the map before reading.
void Prefs::Reload() { S().loaded = false; }
void Prefs::SetWriteHookForTests(WriteHook hook) { S().hook = std::move(hook); }

bool Prefs::Save() {
  EnsureLoaded();
  PrefsState& s = S();
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : s.values) {
    if (auto* i = std::get_if<int>(&v))
      j[k] = {{"t", "i"}, {"v", *i}};
    else if (auto* f = std::get_if<float>(&v))
      j[k] = {{"t", "f"}, {"v", *f}};
    else
      j[k] = {{"t", "s"}, {"v", std::get<std::string>(v)}};
  }
  std::string bytes = j.dump(1);
  std::string path = filePath();
  std::string dir = std::filesystem::path(path).parent_path().string();
  std::string tmp = path + ".tmp";
  if (!s.notSavedBecause.empty()) {
    Log::Error("Preferences not saved to " + path + ": " + s.notSavedBecause);
    return false;
  }
  const EngineConfig* config = RunningEngineConfig();
  const bool scratch = config && config->scratchData;
  std::error_code ec;
  if (scratch) {
    // Removed by a stop under way (which ends the process): made again, it would be left behind.
    if (!std::filesystem::is_directory(dir, ec)) return false;
  } else {
    std::filesystem::create_directories(dir, ec);
  }
  if (ec) {
    Log::Error("Saving preferences to " + path + " failed: cannot make the folder " + dir + ": " + ec.message());
    return false;
  }

  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Log::Error("Saving preferences to " + path + " failed: " + std::strerror(errno));
    return false;
  }
  const bool sync = !scratch;
  bool ok = true;
  std::string why;
  try {
    if (s.hook)
      s.hook(fd, bytes);
    else if (!WriteAll(fd, bytes)) {
      ok = false;
      why = std::strerror(errno);
    }
    if (ok && sync && ::fsync(fd) != 0) {
      ok = false;
      why = std::strerror(errno);
    }
  } catch (const std::exception& e) {
    ok = false;
    why = e.what();
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    why = std::strerror(errno);
  }
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    why = std::strerror(errno);
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    Log::Error("Saving preferences to " + path + " failed: " + why + "; the previous file is kept");
    return false;
  }
  // Make the rename itself durable.
  if (!sync) return true;
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

} // namespace eng
