#pragma once
// A command through the shell, its standard output and error read back together.
#include <string>

namespace testing_support {

struct Ran {
  int code = -1;   // the exit code; -1 when the command did not exit (a signal) or did not start
  std::string out; // stdout and stderr together
};

// Runs `command` with `sh -c` (stderr joined to stdout) and waits for it to end.
Ran RunCommand(const std::string& command);

} // namespace testing_support
