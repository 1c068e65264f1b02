#pragma once
// An X server of a test's own (Xvfb) for tests of the real window and real X input: it picks a
// display number no other test process holds, points DISPLAY and SDL's video driver at it, and
// on destruction stops the server and puts both back.
#include <sys/types.h>

#include <string>

namespace testing_support {

class XvfbServer {
public:
  // Tries displays first, first + step, ... below 1200; `screen` as Xvfb takes it ("800x600x24").
  XvfbServer(int first, int step, const std::string& screen);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool up() const { return up_; }                         // false where Xvfb is missing or did not start
  const std::string& display() const { return display_; } // ":N"

private:
  std::string display_;
  pid_t pid_ = -1;
  bool up_ = false;
  std::string oldDisplay_, oldDriver_;
  bool hadDisplay_ = false, hadDriver_ = false;
};

} // namespace testing_support
