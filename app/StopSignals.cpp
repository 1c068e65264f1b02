#include "app/StopSignals.hpp"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace app {
namespace {

std::atomic<int> g_signal{0};
std::mutex g_mutex;
std::vector<std::string>& Folders() {
  static auto* folders = new std::vector<std::string>(); // outlives every run, even at exit
  return *folders;
}

[[noreturn]] void StopNow(int sig) {
  {
    // Held to the end: no scratch folder is made after this. The run goes on beside this thread
    // until the process ends and may write into a folder again (a new engine's preferences), so
    // each is removed until it stays gone for a moment.
    g_mutex.lock();
    for (int round = 0; round < 20; ++round) {
      bool left = false;
      for (auto& f : Folders()) {
        std::error_code ec;
        std::filesystem::remove_all(f, ec);
        left = left || std::filesystem::exists(f, ec);
      }
      if (round > 0 && !left) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::fprintf(stderr, "wallbreak: stopped by %s\n", sig == SIGINT ? "SIGINT" : "SIGTERM");
  std::fflush(nullptr);
  ::_exit(128 + sig);
}

void Watch(sigset_t set, bool windowRun) {
  int sig = 0;
  while (sigwait(&set, &sig) != 0) {
  }
  g_signal = sig;
  if (windowRun) {
    // The loop ends at its next frame and the game saves as on closing; a run that has not
    // finished by then is stopped, within the second.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
  }
  StopNow(sig);
}

} // namespace

void InstallStopSignals(bool windowRun) {
#if defined(__EMSCRIPTEN__)
  // WebAssembly builds have one thread and no signals to wait for: node ends the program on
  // SIGINT and SIGTERM by itself, and a page gets neither.
  (void)windowRun;
  return;
#endif
  static std::once_flag once;
  std::call_once(once, [windowRun] {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
    std::thread(Watch, set, windowRun).detach();
  });
}

bool StopRequested() { return g_signal.load() != 0; }
void ExitForStopSignal() { StopNow(g_signal.load() ? g_signal.load() : SIGTERM); }

void AddScratchFolder(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Folders().push_back(path);
}

bool MakeScratchFolder(std::string& pattern) {
  // Made and listed under one lock: a signal between the two would leave the folder behind.
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!::mkdtemp(pattern.data())) return false;
  Folders().push_back(pattern);
  return true;
}

void RemoveScratchFolder(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto& f = Folders();
  f.erase(std::remove(f.begin(), f.end(), path), f.end());
}

} // namespace app
