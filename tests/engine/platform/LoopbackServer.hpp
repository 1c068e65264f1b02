/*
 * Forks a child that runs Python's file server on a port picked by the kernel, and holds the
 * constructor until that port accepts a connection. Once constructed, the object can serve
 * requests to the addresses that Url builds. Stop ends the child, both from the destructor and
 * after a failed start.
 */
#pragma once
// A static file server on 127.0.0.1 for web request tests (python3 -m http.server), started by
// the test and stopped when the object goes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

namespace testing_support {

class LoopbackServer {
public:
  explicit LoopbackServer(const std::filesystem::path& dir) {
    port_ = FreePort();
    // Both texts are made before the fork, so the child only has to redirect its output and start
    // the program.
    std::string portText = std::to_string(port_);
    std::string dirText = dir.string();
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    // If python3 cannot be started, the child leaves through _exit, which skips the exit handlers
    // and buffers copied from the test process.
    if (pid_ == 0) {
      // Quiet: the server's request log is noise in test output.
      std::freopen("/dev/null", "w", stderr);
      std::freopen("/dev/null", "w", stdout);
      ::execlp("python3", "python3", "-m", "http.server", portText.c_str(), "--bind", "127.0.0.1", "--directory",
               dirText.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Up to 200 tries with 25 ms between them, so about 5 seconds.
    for (int i = 0; i < 200; ++i) {
      if (CanConnect()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // A constructor that throws gets no destructor call, so the child has to be stopped here.
    Stop();
    throw std::runtime_error("the loopback server did not come up on port " + portText);
  }
  ~LoopbackServer() { Stop(); }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + path; }

private:
  static int FreePort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname then reads back.
    a.sin_port = 0;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
  }
  bool CanConnect() const {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port_));
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
  }
  void Stop() {
    // Makes a second call harmless; kill with -1 would signal every process the user may reach.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // Waiting collects the ended child, which would otherwise remain as a zombie.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  int port_ = 0;
  pid_t pid_ = -1;
};

} // namespace testing_support
