#pragma once
// Stored preferences: integers, floats and strings by key, saved on request to a file in the
// user's data directory. A save never leaves a half-written file (written aside, flushed,
// renamed over the old one). Only a missing file means empty preferences. A damaged file is
// reported and kept aside (<file>.corrupt, or .corrupt.2, ... when that name is taken) and every
// entry that reads is kept; a file that is there but cannot be read (or a damaged one that could
// not be moved aside) is reported and never saved over: Save() refuses until a Reload() reads it.
#include <functional>
#include <string>

namespace eng {

class Prefs {
public:
  static void SetInt(const std::string& key, int value);
  static int GetInt(const std::string& key, int fallback = 0);
  static void SetFloat(const std::string& key, float value);
  static float GetFloat(const std::string& key, float fallback = 0);
  static void SetString(const std::string& key, const std::string& value);
  static std::string GetString(const std::string& key, const std::string& fallback = "");
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  // Writes the preferences to their file; returns false (and logs why) when it could not.
  static bool Save();

  // The file: <data dir>/prefs.json.
  static std::string filePath();
  // Forgets what was read so the next access reads the file again (tests, after a crash).
  static void Reload();

  // Tests: called with the temporary file's descriptor and the bytes to write; may write part
  // of them and throw to simulate a save interrupted half-way.
  using WriteHook = std::function<void(int fd, const std::string& bytes)>;
  static void SetWriteHookForTests(WriteHook hook);
};

} // namespace eng
