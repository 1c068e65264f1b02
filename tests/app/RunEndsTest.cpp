// How runs of the program end when their surroundings fail them: a stop signal ends every run
// within a second and leaves no scratch folder; a scratch folder that cannot be made stops a run
// before it touches the player's stored preferences.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/DriverCache.hpp"
#include "tests/common/EngineFixture.hpp"
#include "tests/common/PlainUser.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The program with `args`, its output to `out`, in our environment with `env` on top: "NAME=value"
// sets NAME, a bare "NAME" takes it away.
pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& out,
            const std::string& program = WALLBREAK_PROGRAM) {
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> envs, names;
  for (auto& e : env) {
    names.push_back(e.substr(0, e.find('=')));
    if (e.find('=') != std::string::npos) envs.push_back(e);
  }
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (std::find(names.begin(), names.end(), entry.substr(0, entry.find('='))) == names.end()) envs.push_back(entry);
  }
  std::vector<char*> a, v;
  for (auto& s : argv) a.push_back(s.data());
  for (auto& s : envs) v.push_back(s.data());
  a.push_back(nullptr);
  v.push_back(nullptr);
  const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::execve(a[0], a.data(), v.data());
    ::_exit(127);
  }
  ::close(fd);
  return pid;
}

// The exit status, or -1 when the process is still running after `within`.
int WaitFor(pid_t pid, std::chrono::milliseconds within) {
  const auto end = std::chrono::steady_clock::now() + within;
  int status = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (::waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(5ms);
  }
  return -1;
}

// For a run that draws: the GL driver keeps memory the leak check at exit cannot tell from ours
// (the address checks stay on).
std::string WithoutLeakCheck() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0";
}

int ScratchFolders(const fs::path& dir) {
  int n = 0;
  for (auto& e : fs::directory_iterator(dir)) n += e.path().filename().string().rfind("wallbreak-run-", 0) == 0;
  return n;
}

TEST(RunEnds, EveryRunStopsWithinASecondOnSigintOrSigtermAndLeavesNoScratchFolder) {
  struct Case {
    std::vector<std::string> args;
    bool scratch; // the run keeps its data in a scratch folder (else in the user's, given here)
    bool saves;   // the player's preferences are saved on the way out
  };
  const std::vector<Case> cases = {
      {{"--soak", "100000"}, true, false},
      {{"--rate", "--quick"}, true, false},
      {{"--autoplay"}, true, false},
      {{"--headless", "--frames", "100000000"}, false, false},
      {{"--window", "--offscreen"}, false, true},
  };
  for (const int sig : {SIGINT, SIGTERM}) {
    for (const Case& c : cases) {
      std::string joined;
      for (auto& a : c.args) joined += " " + a;
      SCOPED_TRACE((sig == SIGINT ? "SIGINT to" : "SIGTERM to") + joined);
      testing_support::TempDir tmp;
      // A folder left by a run that was killed (by a process that is gone) goes with the next
      // run that makes one.
      fs::path left;
      if (c.scratch) {
        const pid_t gone = ::fork();
        if (gone == 0) ::_exit(0);
        ::waitpid(gone, nullptr, 0);
        left = tmp.path() / ("wallbreak-run-" + std::to_string(gone) + "-left");
        fs::create_directories(left / "data");
      }
      const fs::path data = tmp.path() / "user";
      const pid_t pid = Start(
          c.args, {"TMPDIR=" + tmp.path().string(), "XDG_DATA_HOME=" + data.string(), "SDL_VIDEODRIVER=offscreen"},
          tmp.path() / "out.txt");
      // Well under way: its scratch folder made, or its first frames run.
      const auto until = std::chrono::steady_clock::now() + 20s;
      if (c.scratch) {
        while (std::chrono::steady_clock::now() < until && (fs::exists(left) || ScratchFolders(tmp.path()) != 1))
          std::this_thread::sleep_for(5ms);
        ASSERT_FALSE(fs::exists(left)) << ReadAll(tmp.path() / "out.txt");
        ASSERT_EQ(ScratchFolders(tmp.path()), 1) << ReadAll(tmp.path() / "out.txt");
        // A run that logs its first stage is under way there (the whole autoplay takes about a
        // quarter of a second); one that does not, 300 ms on.
        const auto settled = std::chrono::steady_clock::now() + 300ms;
        while (std::chrono::steady_clock::now() < settled &&
               ReadAll(tmp.path() / "out.txt").find("Loaded stage") == std::string::npos)
          std::this_thread::sleep_for(2ms);
      } else {
        while (std::chrono::steady_clock::now() < until &&
               ReadAll(tmp.path() / "out.txt").find("Loaded stage") == std::string::npos)
          std::this_thread::sleep_for(5ms);
        std::this_thread::sleep_for(300ms);
      }
      ASSERT_EQ(WaitFor(pid, 0ms), -1) << "ended by itself: " << ReadAll(tmp.path() / "out.txt");
      ::kill(pid, sig);
      const int rc = WaitFor(pid, 1000ms);
      if (rc < 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ADD_FAILURE() << "still running a second after the signal";
        continue;
      }
      EXPECT_EQ(rc, 128 + sig) << ReadAll(tmp.path() / "out.txt");
      EXPECT_EQ(ScratchFolders(tmp.path()), 0);
      if (c.saves) {
        EXPECT_TRUE(fs::exists(data / "com.quorvel.wallbreak" / "prefs.json")) << "saved as on closing the window";
      }
    }
  }
}

// A TMPDIR that cannot be written: every run that keeps its data in a scratch folder stops with
// an error naming the folder and why, and the player's own preferences stay byte for byte.
std::string AssetsDir() {
  const char* a = std::getenv("QUORVEL_ASSETS");
  return a && *a ? a : QUORVEL_ASSETS_SOURCE_DIR;
}

TEST(RunEnds, AScratchFolderThatCannotBeMadeStopsTheRunAndLeavesThePlayersData) {
  QUORVEL_RUN_AS_PLAIN_USER(WALLBREAK_PROGRAM, AssetsDir());
  const std::string program = testing_support::PlainUserPath(WALLBREAK_PROGRAM);
  const std::string assets = testing_support::PlainUserPath(AssetsDir());
  testing_support::TempDir tmp;
  const fs::path locked = tmp.path() / "locked";
  fs::create_directories(locked);
  ::chmod(locked.c_str(), 0500);
  const fs::path prefs = tmp.path() / "user" / "com.quorvel.wallbreak" / "prefs.json";
  fs::create_directories(prefs.parent_path());
  const std::string player = R"({"progress.highestCleared": {"t": "i", "v": 4}})";
  std::ofstream(prefs) << player;
  const std::vector<std::vector<std::string>> runs = {
      {"--autoplay"},
      {"--autoplay", "--stage", "1"},
      {"--soak", "5"},
      {"--rate", "--stage", "1", "--quick", "--family", "line"},
      {"--gallery", (tmp.path() / "gallery").string(), "--stage", "1"},
      {"--showcase", (tmp.path() / "showcase").string()},
  };
  for (const auto& args : runs) {
    SCOPED_TRACE(args[0]);
    const pid_t pid = Start(args,
                            {"TMPDIR=" + locked.string(), "XDG_DATA_HOME=" + (tmp.path() / "user").string(),
                             "SDL_VIDEODRIVER=offscreen", "QUORVEL_ASSETS=" + assets},
                            tmp.path() / "out.txt", program);
    const int rc = WaitFor(pid, 120s);
    const std::string out = ReadAll(tmp.path() / "out.txt");
    EXPECT_EQ(rc, 1) << out;
    EXPECT_NE(out.find("wallbreak: cannot make a scratch folder for this run in " + locked.string() +
                       ": Permission denied; the run stops"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Loaded stage"), std::string::npos) << "nothing played: " << out;
    EXPECT_EQ(ReadAll(prefs), player);
    EXPECT_EQ(std::distance(fs::directory_iterator(prefs.parent_path()), fs::directory_iterator()), 1)
        << "nothing beside the player's file";
  }
  ::chmod(locked.c_str(), 0700);
}

// Runs asked of a broken game or a failing surrounding: each ends (never hangs or crashes), exits
// 1, logs one error line per failure and still prints its table or report.
TEST(RunEnds, ARunThatFailsInPartSaysSoOnceAndExitsNonZero) {
  testing_support::TempDir tmp;
  const fs::path file = tmp.path() / "a-file";
  std::ofstream(file) << "not a folder";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    // "stage1", "stage2": that stage's file is cut short; "list": no build list; "solution1": stage
    // 1's solution is a tap
    const char* breakIt;
    std::vector<std::string> env;
    std::vector<std::string> says; // in the output, in this order
  };
  const std::vector<Case> cases = {
      {"autoplay, stage 2 does not load", {"--autoplay"}, "stage2", {}, {"stage2    NotLoaded", "1 of 2 stages won"}},
      {"autoplay, no build list", {"--autoplay"}, "list", {}, {"the build list has no scenes", "0 of 0 stages won"}},
      {"autoplay, a screenshot folder that cannot be made",
       {"--autoplay", "--stage", "1", "--screenshots", (file / "shots").string()},
       "",
       {},
       {"no screenshots: cannot make the folder " + (file / "shots").string() + ": Not a directory", "stage1    Win",
        "1 of 1 stages won"}},
      {"autoplay, no screenshot can be drawn",
       {"--autoplay", "--stage", "1", "--screenshots", (tmp.path() / "shots").string()},
       "",
       {"SDL_VIDEODRIVER=no-such-driver"},
       {"no screenshots: ", "stage1    Win", "1 of 1 stages won"}},
      {"autoplay, a solution that loses",
       {"--autoplay", "--stage", "1"},
       "solution1",
       {},
       {"[error] stage1: Lose with its solution, not Win", "stage1    Lose", "0 of 1 stages won"}},
      {"soak, stage 1 does not load", {"--soak", "5"}, "stage1", {}, {"soak: 0 plays", "; 1 error lines;"}},
      {"soak, no build list", {"--soak", "5"}, "list", {}, {"soak: 0 plays in 0 games", "; 1 error lines;"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir assets;
    fs::copy(QUORVEL_ASSETS_SOURCE_DIR, assets.path(), fs::copy_options::recursive);
    const std::string broken = c.breakIt;
    if (broken == "list") {
      std::string project = ReadAll(assets.path() / "project.json");
      const size_t from = project.find("\"scenes\"");
      const size_t to = project.find(']', from);
      project.replace(from, to + 1 - from, "\"scenes\": []");
      std::ofstream(assets.path() / "project.json", std::ios::trunc) << project;
    } else if (broken == "solution1") {
      std::ofstream(assets.path() / "scenes" / "stage1.solution.json", std::ios::trunc) << R"({"points": [[0, 0, 0]]})";
    } else if (!broken.empty()) {
      std::ofstream(assets.path() / "scenes" / (broken + ".json"), std::ios::trunc) << "{\"objects\": [";
    }
    std::vector<std::string> env = {"QUORVEL_ASSETS=" + assets.path().string(), "TMPDIR=" + tmp.path().string(),
                                    "XDG_DATA_HOME=" + (tmp.path() / "user").string()};
    env.insert(env.end(), c.env.begin(), c.env.end());
    const pid_t pid = Start(c.args, env, tmp.path() / "out.txt");
    const int rc = WaitFor(pid, 120s);
    if (rc < 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    const std::string out = ReadAll(tmp.path() / "out.txt");
    EXPECT_EQ(rc, 1) << out;
    size_t at = 0;
    for (auto& s : c.says) {
      at = out.find(s, at);
      ASSERT_NE(at, std::string::npos) << "no '" << s << "' (in order) in:\n" << out;
    }
    if (c.args[0] == "--autoplay") {
      int errors = 0;
      for (size_t p = out.find("[error] "); p != std::string::npos; p = out.find("[error] ", p + 1)) ++errors;
      EXPECT_EQ(errors, 1) << out;
    }
  }
}

// The GL driver's shader cache: a folder that is full, not a folder, or not writable turns the
// driver's disk cache off before a run draws (a full one kills the process with SIGBUS inside the
// driver otherwise); a usable one, or the user's own setting, is left alone.
TEST(RunEnds, ADrawingRunTurnsTheDriverCacheOffWhereItCannotBeWritten) {
  testing_support::TempDir tmp;
  const fs::path file = tmp.path() / "a-file";
  std::ofstream(file) << "not a folder";
  const fs::path locked = tmp.path() / "locked";
  fs::create_directories(locked);
  ::chmod(locked.c_str(), 0500);
  struct Case {
    const char* what;
    fs::path dir;
    uint64_t minFree;
    const char* problem; // empty: none
  };
  const std::vector<Case> cases = {
      {"a folder with room", tmp.path() / "cache" / "mesa_shader_cache", 1, ""},
      {"a full disk", tmp.path() / "cache", UINT64_MAX, "full: "},
      {"under a file", file / "mesa_shader_cache", 1, "is not a folder"},
      {"in a folder that may not be written", locked / "mesa_shader_cache", 1,
       ::geteuid() == 0 ? "" : "cannot be written: Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string problem = app::DriverCacheProblem(c.dir.string(), c.minFree);
    if (!*c.problem)
      EXPECT_EQ(problem, "");
    else
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
  ::chmod(locked.c_str(), 0700);

  // The program: a window run with its cache under a file says so, turns it off and draws.
  const pid_t pid =
      Start({"--window", "--offscreen", "--frames", "3"},
            {"XDG_CACHE_HOME=" + file.string(), "MESA_SHADER_CACHE_DIR", "MESA_SHADER_CACHE_DISABLE",
             "SDL_VIDEODRIVER=offscreen", "XDG_DATA_HOME=" + (tmp.path() / "user").string(), WithoutLeakCheck()},
            tmp.path() / "out.txt");
  const int rc = WaitFor(pid, 60s);
  const std::string out = ReadAll(tmp.path() / "out.txt");
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("wallbreak: the GL driver's shader cache (" + file.string() +
                     "/mesa_shader_cache) is off for this run: " + file.string() + " is not a folder"),
            std::string::npos)
      << out;
}

// A cache folder on a disk that is really full (a small tmpfs, filled): the driver would map its
// cache there and die of SIGBUS; every run that draws turns the cache off and draws.
TEST(RunEnds, EveryDrawingRunDrawsWithItsCacheOnAFullDisk) {
  testing_support::TempDir tmp;
  const fs::path disk = tmp.path() / "disk";
  fs::create_directories(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs to fill (" << std::strerror(errno) << "): needs root's mounts";
  {
    std::ofstream fill(disk / "fill", std::ios::binary);
    const std::string block(4096, 'x');
    for (int i = 0; i < 1024 && fill; ++i) fill.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  const std::vector<std::vector<std::string>> runs = {
      {"--window", "--offscreen", "--frames", "30"},
      {"--soak", "2", "--draw"},
      {"--autoplay", "--stage", "1", "--screenshots", (tmp.path() / "shots").string()},
  };
  for (const auto& args : runs) {
    SCOPED_TRACE(args[0]);
    const pid_t pid = Start(args,
                            {"XDG_CACHE_HOME=" + disk.string(), "MESA_SHADER_CACHE_DIR", "MESA_SHADER_CACHE_DISABLE",
                             "SDL_VIDEODRIVER=offscreen", "TMPDIR=" + tmp.path().string(),
                             "XDG_DATA_HOME=" + (tmp.path() / "user").string(), WithoutLeakCheck()},
                            tmp.path() / "out.txt");
    const int rc = WaitFor(pid, 120s);
    const std::string out = ReadAll(tmp.path() / "out.txt");
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("wallbreak: the GL driver's shader cache (" + disk.string() +
                       "/mesa_shader_cache) is off for this run: full: "),
              std::string::npos)
        << out;
  }
  ::umount2(disk.c_str(), MNT_DETACH);
}

} // namespace
