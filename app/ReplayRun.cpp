/*
 * Runs a recorded play again from a replay link, given directly or found in a file. ReadReplay
 * turns the argument into a record or throws, and RunReplayCommand then either plays it in an
 * engine without a window and compares the result, or hands it to the window run. Both ways start
 * the recorded stage with the recorded seed before Replays::Play is called, as the play has to
 * begin from the same state.
 */
#include "app/ReplayRun.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Autoplay.hpp"
#include "app/GameConfig.hpp"
#include "app/Runner.hpp"
#include "app/WindowRun.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "game/Replays.hpp"

namespace app {

// The scheme at the very start decides: with it the text is decoded as a link, otherwise it is
// taken as a file name. Both ways end in the stage check.
replay::Record ReadReplay(const std::string& fileOrLink) {
  replay::Record r;
  if (fileOrLink.rfind(replay::kScheme, 0) == 0) {
    r = replay::DecodeLink(fileOrLink);
  } else {
    // The error code overload reports a missing file without throwing, so the message can say that
    // the text was no link either.
    std::error_code ec;
    const auto size = std::filesystem::file_size(fileOrLink, ec);
    if (ec) throw std::runtime_error(fileOrLink + ": not a replay link, and no file to read (" + ec.message() + ")");
    // A file of links holds the history's worth at most.
    if (size > replay::History::kMaxFileBytes)
      throw std::runtime_error(fileOrLink + ": " + std::to_string(size) + " bytes, more than " +
                               std::to_string(replay::History::kMaxFileBytes) + " for a file of replay links");
    std::ifstream in(fileOrLink, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) throw std::runtime_error(fileOrLink + ": cannot be read");
    // The text needs a named string that outlives the link, which is only a view and is still read
    // by DecodeLink below.
    const std::string all = text.str();
    const std::string_view link = replay::FindLink(all);
    if (link.empty())
      throw std::runtime_error(fileOrLink + ": holds no replay link (" + std::string(replay::kScheme) + "...)");
    // Thrown again as the same type with the file's name in front, so that callers can still tell
    // a bad link from an unreadable file.
    try {
      r = replay::DecodeLink(link);
    } catch (const replay::LinkError& e) {
      throw replay::LinkError(fileOrLink + ": " + e.what());
    }
  }
  const std::vector<int> stages = StagesInBuild();
  if (std::find(stages.begin(), stages.end(), r.stage) == stages.end())
    throw std::runtime_error("the replay is of stage " + std::to_string(r.stage) +
                             ", which this build's stage list does not have");
  return r;
}

// The order of the locals matters, as they are destroyed in reverse: the log sink goes first,
// while the counter it writes to still exists, then the engine, and the scratch folder last.
ReplayOutcome PlayReplayHeadless(const replay::Record& r, int maxFrames) {
  ScratchDataDir data;
  eng::EngineConfig config = GameEngineConfig();
  config.seed = r.seed;
  config.dataDir = data.path;
  config.scratchData = true; // the folder goes with the run
  eng::Engine engine(config);
  eng::Prefs::Reload();
  ReplayOutcome out;
  struct Sink {
    int id;
    ~Sink() { eng::Log::RemoveSink(id); }
  } sink{eng::Log::AddSink([&](const eng::LogEntry& e) { out.errorLines += e.level == eng::LogLevel::Error; })};
  // The outcome stays undecided at frame 0, but keeps the error lines counted so far.
  if (!StartGame(engine, r.stage)) return out;
  Replays& replays = Replays::Get();
  replays.Play(r, 1, false);
  // maxFrames counts frames in the stage; the second bound also covers the time before it is
  // ready, so a stage that never gets there still ends the run. The default 7200 gives 8400.
  engine.RunUntil([&] { return replays.phase() == Replays::Phase::Finished || replays.frameInStage() >= maxFrames; },
                  maxFrames + 1200);
  if (replays.phase() == Replays::Phase::Finished) {
    out.decided = true;
    out.result = replays.reached();
    out.frame = replays.reachedFrame();
  }
  // The sink is still in place, so errors logged in these two frames count too.
  engine.RunFrames(2);
  return out;
}

// An undecided replay matches only a record without a result; against a recorded win or loss it is
// reported as different.
std::string FormatReplayOutcome(const replay::Record& r, const ReplayOutcome& o) {
  char line[256];
  std::string s;
  std::snprintf(line, sizeof line, "replay of stage%d (%s, %s): %s at frame %u\n", r.stage, r.version.c_str(),
                r.platform.c_str(), o.decided ? replay::ResultName(o.result) : "undecided", o.frame);
  s += line;
  std::snprintf(line, sizeof line, "recorded: %s at frame %u\n", replay::ResultName(r.result), r.resultFrame);
  s += line;
  if (!o.decided && r.result == replay::Result::None)
    s += "undecided, as recorded\n";
  else if (o.decided && o.result == r.result)
    s += o.frame == r.resultFrame ? "the same as recorded\n" : "the same result as recorded, on another frame\n";
  else
    s += "differs from the recorded play (floating-point results may differ between versions and platforms)\n";
  return s;
}

int RunReplayCommand(const std::string& fileOrLink, bool headless, int speed, const WindowOptions& window) {
  replay::Record r;
  try {
    r = ReadReplay(fileOrLink);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "wallbreak: --replay: %s\n", e.what());
    return 2;
  }
  if (headless) {
    const ReplayOutcome o = PlayReplayHeadless(r);
    std::fputs(FormatReplayOutcome(r, o).c_str(), stdout);
    // The frame is not compared: a win at frame 302 against a recorded win at 300 still returns 0,
    // provided no error line was logged.
    const bool same = o.decided ? o.result == r.result : r.result == replay::Result::None;
    return same && o.errorLines == 0 ? 0 : 1;
  }
  WindowOptions w = window;
  w.stage = r.stage;
  w.seed = r.seed;
  // Captures the record by value, because the callback runs later, from inside RunWindow.
  w.afterStart = [r, speed] { Replays::Get().Play(r, speed, false); };
  return RunWindow(w);
}

} // namespace app
