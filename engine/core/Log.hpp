#pragma once
// The engine's log: plain and error levels, debug channels, composite-format texts with numbered
// placeholders ("loaded:{0} Valid:{1} Loaded:{2}"), booleans written "True"/"False".
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/FloatChars.hpp"
#include "engine/core/Math.hpp"

namespace eng {

enum class LogLevel { Info, Error, Debug };

struct LogEntry {
  LogLevel level;
  std::string channel; // empty for the game's own lines; a name for debug channels ("sdk")
  std::string text;
};

namespace text {
inline std::string Of(bool v) { return v ? "True" : "False"; }
inline std::string Of(const std::string& v) { return v; }
inline std::string Of(std::string_view v) { return std::string(v); }
inline std::string Of(const char* v) { return v ? v : ""; }
inline std::string Of(char v) { return std::string(1, v); }
// Shortest text that reads back as the same value ("0.1", "25", "1E+20" style is not used).
inline std::string Of(float v) {
  char buf[64];
  auto r = chars::ToChars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
inline std::string Of(double v) {
  char buf[64];
  auto r = chars::ToChars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
template <typename T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>) inline std::string Of(T v) {
  return std::to_string(v);
}
template <typename T>
requires std::is_enum_v<T>
inline std::string Of(T v) { return std::to_string(static_cast<std::underlying_type_t<T>>(v)); }
std::string Of(Vector2 v);
std::string Of(Vector3 v);

// Replaces {0}, {1} ... by the given texts; "{{" and "}}" stand for literal braces.
// A placeholder beyond the arguments raises FormatError.
std::string FormatList(std::string_view format, const std::vector<std::string>& args);

template <typename... A>
std::string Format(std::string_view format, const A&... args) {
  return FormatList(format, std::vector<std::string>{Of(args)...});
}
} // namespace text

using LogSink = std::function<void(const LogEntry&)>;

class Log {
public:
  static void Info(std::string_view message);
  static void Error(std::string_view message);
  static void Debug(std::string_view channel, std::string_view message);

  template <typename... A>
  static void InfoFormat(std::string_view format, const A&... args) {
    Info(text::Format(format, args...));
  }
  template <typename... A>
  static void ErrorFormat(std::string_view format, const A&... args) {
    Error(text::Format(format, args...));
  }

  // Sinks receive every entry; the console sink is on by default. Returns an id for RemoveSink.
  static int AddSink(LogSink sink);
  static void RemoveSink(int id);
  static void SetConsole(bool on);      // plain lines to stdout, errors to stderr
  static void SetConsoleDebug(bool on); // also debug-channel lines (off by default)
};

// Collects log entries while alive (tests).
class LogCapture {
public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& entries() const { return entries_; }
  std::vector<std::string> Lines(LogLevel level) const;
  std::vector<std::string> infoLines() const { return Lines(LogLevel::Info); }
  std::vector<std::string> errorLines() const { return Lines(LogLevel::Error); }
  std::vector<std::string> ChannelLines(std::string_view channel) const;
  bool Contains(std::string_view text) const;
  int Count(std::string_view text) const;
  void Clear() { entries_.clear(); }

private:
  std::vector<LogEntry> entries_;
  int id_;
};

} // namespace eng
