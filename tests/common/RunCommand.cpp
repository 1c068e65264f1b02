/*
 * Opens a pipe to the shell, drains it to end of file, and only then closes it to collect the exit
 * status.
 */
#include "tests/common/RunCommand.hpp"

#include <sys/wait.h>

#include <cstdio>

namespace testing_support {

Ran RunCommand(const std::string& command) {
  Ran r;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) r.out.append(buf, n);
  const int status = ::pclose(pipe);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

} // namespace testing_support
