/*
 * Starts an Xvfb process on a free display and points the environment at it. The environment is
 * changed only once the server's socket exists, and up_ records that change so that the destructor
 * knows whether to undo it.
 */
#include "tests/common/XServer.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

extern char** environ;

namespace testing_support {

namespace {
bool Taken(int n) {
  return std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
         std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock");
}
} // namespace

XvfbServer::XvfbServer(int first, int step, const std::string& screen) {
  if (!std::filesystem::exists("/usr/bin/Xvfb")) return;
  // Offset by the process id so that test processes running side by side start apart.
  int n = first + static_cast<int>(getpid() % 400);
  while (n < 1200 && Taken(n)) n += step;
  if (n >= 1200) return;
  display_ = ":" + std::to_string(n);
  const char* argv[] = {"/usr/bin/Xvfb", display_.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr};
  if (posix_spawn(&pid_, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    pid_ = -1;
    return;
  }
  const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
  // Waits up to five seconds, 100 times 50 ms. If no socket appears, up_ stays false but pid_ is
  // kept, so the destructor still ends the child.
  for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (!std::filesystem::exists(socket)) return;
  if (const char* d = std::getenv("DISPLAY")) hadDisplay_ = true, oldDisplay_ = d;
  if (const char* v = std::getenv("SDL_VIDEODRIVER")) hadDriver_ = true, oldDriver_ = v;
  setenv("DISPLAY", display_.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  up_ = true;
}

XvfbServer::~XvfbServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Collects the child so that it does not stay behind as a zombie.
    waitpid(pid_, nullptr, 0);
  }
  if (!up_) return;
  if (hadDisplay_)
    setenv("DISPLAY", oldDisplay_.c_str(), 1);
  else
    unsetenv("DISPLAY");
  if (hadDriver_)
    setenv("SDL_VIDEODRIVER", oldDriver_.c_str(), 1);
  else
    unsetenv("SDL_VIDEODRIVER");
}

} // namespace testing_support
