/*
 * Turns vectors and placeholder formats into text, and delivers log entries to the console and to
 * sinks. The Log calls for each level meet in Emit, which prints according to the console settings
 * in effect and then calls the sinks of the current LogState and of the process, in order of id.
 * LogCapture is built on the same path: it registers a sink that stores entries for later queries,
 * and removes it when destroyed.
 */
#include "engine/core/Log.hpp"

#include <algorithm>
#include <cstdio>
#include <map>

#include "engine/core/Errors.hpp"
#include "engine/core/Services.hpp"

namespace eng {
namespace text {

std::string Of(Vector2 v) { return "(" + Of(v.x) + ", " + Of(v.y) + ")"; }
std::string Of(Vector3 v) { return "(" + Of(v.x) + ", " + Of(v.y) + ", " + Of(v.z) + ")"; }

// Replaces {n} with args[n] and doubled braces with single ones: "{1}-{0} {{x}}" with a and b
// gives "b-a {x}". An index may repeat, and unused arguments are ignored. Only plain digits may
// stand between the braces, so "{0:2}" raises FormatError.
std::string FormatList(std::string_view format, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(format.size() + 16);
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '{') {
      if (i + 1 < format.size() && format[i + 1] == '{') {
        out += '{';
        ++i;
        continue;
      }
      size_t close = format.find('}', i);
      if (close == std::string_view::npos) throw FormatError("unclosed placeholder in \"" + std::string(format) + "\"");
      size_t index = 0;
      // False from the start for "{}", which has no digit for the loop below to reject.
      bool digits = close > i + 1;
      for (size_t k = i + 1; k < close; ++k) {
        if (format[k] < '0' || format[k] > '9') {
          digits = false;
          break;
        }
        // Builds the decimal index digit by digit: for "{12}" it is 1, then 1 * 10 + 2 = 12.
        index = index * 10 + static_cast<size_t>(format[k] - '0');
      }
      if (!digits) throw FormatError("bad placeholder in \"" + std::string(format) + "\"");
      if (index >= args.size()) throw FormatError("placeholder {" + std::to_string(index) + "} has no argument");
      out += args[index];
      // The loop's own ++i then steps past the closing brace.
      i = close;
    } else if (c == '}') {
      // A lone closing brace is copied as it stands, whereas a lone opening one raises an error
      // above.
      if (i + 1 < format.size() && format[i + 1] == '}') ++i;
      out += '}';
    } else {
      out += c;
    }
  }
  return out;
}
} // namespace text

namespace {
// An engine's log starts with the process's console settings and no sinks of its own.
struct LogState {
  std::map<int, LogSink> sinks;
  bool console = true;
  bool consoleDebug = false;
  // Sinks are left out because Emit visits those of the process itself; copied here, they would be
  // called twice for each entry.
  void InheritFrom(const LogState& process) {
    console = process.console;
    consoleDebug = process.consoleDebug;
  }
};
// Sink ids are numbered across the process, so that entries reach the sinks in the order they
// were added whichever set holds them.
int g_nextSinkId = 1;

LogState& State() { return InheritedService<LogState>(); }

void Emit(LogLevel level, std::string_view channel, std::string_view message) {
  LogState& s = State();
  // The entry owns its text: a string_view need not end in a null character, which the %s below
  // relies on.
  LogEntry e{level, std::string(channel), std::string(message)};
  // These switches affect the console alone. Sinks receive debug entries even when nothing is
  // printed.
  if (s.console) {
    if (level == LogLevel::Error) {
      std::fprintf(stderr, "[error] %s\n", e.text.c_str());
      std::fflush(stderr);
    } else if (level == LogLevel::Info) {
      std::fprintf(stdout, "%s\n", e.text.c_str());
      std::fflush(stdout); // a pipe or file buffers until exit: keep the log live and in order with errors
    } else if (s.consoleDebug) {
      std::fprintf(stdout, "[%s] %s\n", e.channel.c_str(), e.text.c_str());
      std::fflush(stdout);
    }
  }
  // Sinks of the running engine and of the process. A sink may add or remove sinks: walk a copy
  // of the ids.
  LogState* process = ServiceSet::engineRunning() ? &ServiceSet::Process().Get<LogState>() : nullptr;
  // With no engine running `process` is null, and only `s` supplies sinks.
  if (s.sinks.empty() && (!process || process->sinks.empty())) return;
  std::vector<int> ids;
  for (auto& [id, _] : s.sinks) ids.push_back(id);
  if (process)
    for (auto& [id, _] : process->sinks) ids.push_back(id);
  // Merges the two sets: engine sinks 1 and 4 and process sink 2 are called as 1, 2, 4.
  std::sort(ids.begin(), ids.end());
  for (int id : ids) {
    // Looked up afresh for each id, so a sink removed by an earlier one is skipped. One added
    // meanwhile is not in `ids` and first sees the next entry.
    LogState& now = State();
    if (auto it = now.sinks.find(id); it != now.sinks.end()) {
      it->second(e);
    } else if (process) {
      if (auto pit = process->sinks.find(id); pit != process->sinks.end()) pit->second(e);
    }
  }
}
} // namespace

void Log::Info(std::string_view message) { Emit(LogLevel::Info, {}, message); }
void Log::Error(std::string_view message) { Emit(LogLevel::Error, {}, message); }
void Log::Debug(std::string_view channel, std::string_view message) { Emit(LogLevel::Debug, channel, message); }

int Log::AddSink(LogSink sink) {
  LogState& s = State();
  // Numbers are not handed out again after a removal, so a stale id cannot remove someone else's
  // sink.
  int id = g_nextSinkId++;
  s.sinks.emplace(id, std::move(sink));
  return id;
}
void Log::RemoveSink(int id) {
  // A sink added before the engine ran is in the process's set, hence the second try. An id found
  // in neither set is ignored.
  if (State().sinks.erase(id) == 0) ServiceSet::Process().Get<LogState>().sinks.erase(id);
}
void Log::SetConsole(bool on) { State().console = on; }
void Log::SetConsoleDebug(bool on) { State().consoleDebug = on; }

LogCapture::LogCapture() {
  // The sink holds `this`, so the capture must stay at the same address until its destructor
  // removes the sink.
  id_ = Log::AddSink([this](const LogEntry& e) { entries_.push_back(e); });
}
LogCapture::~LogCapture() { Log::RemoveSink(id_); }

std::vector<std::string> LogCapture::Lines(LogLevel level) const {
  std::vector<std::string> out;
  for (auto& e : entries_)
    if (e.level == level) out.push_back(e.text);
  return out;
}
// Info and Error pass an empty channel, so a named channel matches Debug entries only.
std::vector<std::string> LogCapture::ChannelLines(std::string_view channel) const {
  std::vector<std::string> out;
  for (auto& e : entries_)
    if (e.channel == channel) out.push_back(e.text);
  return out;
}
bool LogCapture::Contains(std::string_view t) const { return Count(t) > 0; }
// Compares the whole text, not a part of it: after "disk full" is logged, Count("disk") is 0 and
// Contains("disk") is false.
int LogCapture::Count(std::string_view t) const {
  int n = 0;
  for (auto& e : entries_)
    if (e.text == t) ++n;
  return n;
}

} // namespace eng
