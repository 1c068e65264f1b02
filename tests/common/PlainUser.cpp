#include "tests/common/PlainUser.hpp"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace testing_support {

namespace {
constexpr const char* kChildMark = "QUORVEL_PLAIN_USER_CHILD";

std::string FindSetpriv() {
  for (const char* p : {"/usr/bin/setpriv", "/bin/setpriv", "/usr/sbin/setpriv", "/sbin/setpriv"})
    if (::access(p, X_OK) == 0) return p;
  return {};
}
} // namespace

PlainUser RunAsPlainUser(std::string* why) {
  if (::geteuid() != 0) return PlainUser::Here;
  if (std::getenv(kChildMark)) {
    *why = "still root after setpriv: cannot test as a plain user here";
    return PlainUser::Unavailable;
  }
  const std::string setpriv = FindSetpriv();
  const passwd* nobody = ::getpwnam("nobody");
  if (setpriv.empty() || !nobody) {
    *why = std::string("running as root and ") + (setpriv.empty() ? "no setpriv" : "no user nobody") +
           " to drop privileges with: a plain user's view cannot be tested here";
    return PlainUser::Unavailable;
  }
  std::error_code ec;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  // A temporary folder the plain user may write in (the parent's own may be root's only).
  std::string tmp = "/tmp/quorvel-plain-user-XXXXXX";
  if (!::mkdtemp(tmp.data())) {
    *why = std::string("cannot make a folder for the plain user: ") + std::strerror(errno);
    return PlainUser::Unavailable;
  }
  ::chmod(tmp.c_str(), 0777);

  // Everything the child needs is made before the fork: it only redirects and runs setpriv.
  const std::string uid = "--reuid=" + std::to_string(nobody->pw_uid);
  const std::string gid = "--regid=" + std::to_string(nobody->pw_gid);
  std::vector<const char*> argv = {setpriv.c_str(), uid.c_str(),    gid.c_str(), "--clear-groups", "--",
                                   self.c_str(),    filter.c_str(), nullptr};
  std::vector<std::string> env = {std::string(kChildMark) + "=1", "TMPDIR=" + tmp};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.emplace_back(*e);
  std::vector<const char*> envp;
  for (auto& e : env) envp.push_back(e.c_str());
  envp.push_back(nullptr);

  int out[2];
  if (::pipe(out) != 0) {
    *why = std::string("pipe: ") + std::strerror(errno);
    return PlainUser::Unavailable;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::close(out[0]);
    ::close(out[1]);
    ::execve(setpriv.c_str(), const_cast<char* const*>(argv.data()), const_cast<char* const*>(envp.data()));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::filesystem::remove_all(tmp, ec);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    ADD_FAILURE() << "as the user nobody, the test failed:\n" << text;
  else if (text.find("[  SKIPPED ]") != std::string::npos) {
    *why = "as the user nobody, the test was skipped:\n" + text;
    return PlainUser::Unavailable;
  } else if (text.find("[  PASSED  ] 1 test") == std::string::npos)
    ADD_FAILURE() << "as the user nobody, the test did not run:\n" << text;
  return PlainUser::Done;
}

} // namespace testing_support
