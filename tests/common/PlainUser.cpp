/*
 * Lets a test that depends on file permissions run without root's rights. When the process is
 * root, the current test is run again as the user nobody in a child process, and its exit status
 * and printed text decide what the parent reports. Files that nobody cannot reach are first copied
 * to a temporary folder, and the list of copies travels to the child in an environment variable,
 * where PlainUserPath looks them up.
 */
#include "tests/common/PlainUser.hpp"

#include "engine/core/Assets.hpp"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

namespace testing_support {

namespace {
// Set for the child only. A child that finds it and is still root gives up instead of starting
// another child without end.
constexpr const char* kChildMark = "QUORVEL_PLAIN_USER_CHILD";

// Holds pairs of lines, the original path and then its copy, each ended by a newline.
constexpr const char* kShared = "QUORVEL_PLAIN_USER_SHARED";

// Whether a user who is neither owner nor in the group may read `p` (and walk to it).
bool OthersCanReach(const std::filesystem::path& p) {
  std::error_code ec;
  // Links are resolved first, so the loop checks the real directories on the way.
  const std::filesystem::path full = std::filesystem::weakly_canonical(p, ec);
  if (ec) return false;
  std::filesystem::path at;
  for (const auto& part : full) {
    at /= part;
    struct stat st {};
    if (::stat(at.c_str(), &st) != 0) return false;
    // One closed directory is enough: below a /root of mode 0700 even a file of mode 0644 is out
    // of reach.
    if (S_ISDIR(st.st_mode) && !(st.st_mode & S_IXOTH)) return false;
  }
  struct stat st {};
  return ::stat(full.c_str(), &st) == 0 && (st.st_mode & S_IROTH);
}

// A copy of `from` under `dir` that every user may read (and run, where `from` may be run).
std::string ShareCopy(const std::filesystem::path& from, const std::filesystem::path& dir, std::error_code& ec) {
  namespace fs = std::filesystem;
  const fs::path to = dir / from.filename();
  fs::create_directories(dir, ec);
  if (!ec) fs::copy(from, to, fs::copy_options::recursive, ec);
  if (ec) return {};
  // Only adds bits: a program of mode 0700 becomes 0755, a data file of mode 0600 becomes 0644.
  // Directories get the execute bit too, since without it nobody can walk into them.
  auto open = [](const fs::path& q) {
    std::error_code e;
    fs::permissions(q, fs::perms::others_read | fs::perms::group_read, fs::perm_options::add, e);
    if (fs::is_directory(q, e) || (fs::status(q, e).permissions() & fs::perms::owner_exec) != fs::perms::none)
      fs::permissions(q, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add, e);
  };
  open(dir);
  open(to);
  if (fs::is_directory(to))
    for (auto& e : fs::recursive_directory_iterator(to, ec)) open(e.path());
  return to.string();
}

std::string FindSetpriv() {
  for (const char* p : {"/usr/bin/setpriv", "/bin/setpriv", "/usr/sbin/setpriv", "/sbin/setpriv"})
    if (::access(p, X_OK) == 0) return p;
  return {};
}
} // namespace

// Matches the whole string, so a test must ask with the same spelling it gave in `share`. A path
// that was not copied, or any path outside the child, comes back unchanged.
std::string PlainUserPath(const std::string& path) {
  const char* shared = std::getenv(kShared);
  if (!shared) return path;
  std::stringstream in(shared);
  for (std::string from, to; std::getline(in, from) && std::getline(in, to);)
    if (from == path) return to;
  return path;
}

// Here tells the caller to go on with the test body in this process; Done means the child has run
// it and any failure is already recorded. Unavailable comes with the reason in `why`, which is
// otherwise left alone.
PlainUser RunAsPlainUser(std::string* why, const std::vector<std::string>& share) {
  // The child passes here as well: as nobody it gets Here and runs the body.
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
  std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // Narrows the child to the one running test; the check for "1 test" in its output relies on
  // this.
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  // A temporary folder the plain user may write in (the parent's own may be root's only).
  std::string tmp = "/tmp/quorvel-plain-user-XXXXXX";
  // mkdtemp fills in the X's in place and creates the folder with mode 0700, hence the chmod that
  // follows.
  if (!::mkdtemp(tmp.data())) {
    *why = std::string("cannot make a folder for the plain user: ") + std::strerror(errno);
    return PlainUser::Unavailable;
  }
  ::chmod(tmp.c_str(), 0777);
  // What the plain user cannot reach where it is (a build under /root) is copied where it can.
  std::string shared;
  int copies = 0;
  // The program itself, the assets every engine reads, then what the test names.
  std::vector<std::string> wanted = share;
  const std::string assets = eng::Assets::dir();
  wanted.insert(wanted.begin(), {self, assets});
  std::string assetsCopy;
  // The order matters: index 0 is the program, whose copy replaces the command to run, and index 1
  // the assets, whose copy is also passed in QUORVEL_ASSETS.
  for (size_t i = 0; i < wanted.size(); ++i) {
    if (OthersCanReach(wanted[i])) continue;
    const std::string copy =
        ShareCopy(wanted[i], std::filesystem::path(tmp) / ("shared-" + std::to_string(copies++)), ec);
    if (copy.empty()) {
      std::filesystem::remove_all(tmp, ec);
      *why = "the plain user cannot reach " + wanted[i] + " and it could not be copied: " + ec.message();
      return PlainUser::Unavailable;
    }
    if (i == 0)
      self = copy;
    else
      shared += wanted[i] + "\n" + copy + "\n";
    if (i == 1) assetsCopy = copy;
  }

  // Everything the child needs is made before the fork: it only redirects and runs setpriv.
  const std::string uid = "--reuid=" + std::to_string(nobody->pw_uid);
  const std::string gid = "--regid=" + std::to_string(nobody->pw_gid);
  std::vector<const char*> argv = {setpriv.c_str(), uid.c_str(),    gid.c_str(), "--clear-groups", "--",
                                   self.c_str(),    filter.c_str(), nullptr};
  std::vector<std::string> env = {std::string(kChildMark) + "=1", "TMPDIR=" + tmp, std::string(kShared) + "=" + shared};
  if (!assetsCopy.empty()) env.push_back("QUORVEL_ASSETS=" + assetsCopy);
  // The parent's values for the names set above are left out, so that the child does not see two
  // entries for one name.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "TMPDIR=", 7) != 0 && std::strncmp(*e, kShared, std::strlen(kShared)) != 0 &&
        (assetsCopy.empty() || std::strncmp(*e, "QUORVEL_ASSETS=", 15) != 0))
      env.emplace_back(*e);
  // Pointers into `env` are taken only once it is complete, because growing the vector would move
  // its strings.
  std::vector<const char*> envp;
  for (auto& e : env) envp.push_back(e.c_str());
  envp.push_back(nullptr);

  int out[2];
  if (::pipe(out) != 0) {
    *why = std::string("pipe: ") + std::strerror(errno);
    return PlainUser::Unavailable;
  }
  // The child leaves through _exit when execve fails, so it never returns into the test run; the
  // parent sees 127 and records a failure.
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
  // Output is read to its end before the wait: a child with more text than the pipe holds would
  // otherwise block, and both would wait for ever.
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
  // Only now, as the child may be running from a copy in this folder.
  std::filesystem::remove_all(tmp, ec);
  // The exit status alone is not enough: a skipped test and a filter that matches nothing both
  // exit with 0, so the text is searched as well.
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
