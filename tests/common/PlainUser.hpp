#pragma once
// Permissions do not stop root, so what a plain user meets (a file it may not read, a folder it
// may not write) is tested as one. As root, the test runs its own binary again, that test only,
// as the user nobody (setpriv), and takes that run's result as its own. The binary, and the files
// the test names, are copied where nobody can read them when they are out of its reach.
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testing_support {

enum class PlainUser {
  Here,       // this process is not root: go on with the test
  Done,       // root: the test ran as a plain user in a child; its result is reported
  Unavailable // root, and no way to drop privileges: `why` says so
};
PlainUser RunAsPlainUser(std::string* why, const std::vector<std::string>& share = {});
// As the plain user: where a file or folder given to `share` is to be found (its copy, if one was
// made); elsewhere the path itself.
std::string PlainUserPath(const std::string& path);

} // namespace testing_support

// At the top of a test body: the rest of the body runs as a plain user (arguments: the files and
// folders it needs to reach, as a list of strings).
#define QUORVEL_RUN_AS_PLAIN_USER(...)                                                                                 \
  do {                                                                                                                 \
    std::string plainUserWhy_;                                                                                         \
    const auto plainUser_ = ::testing_support::RunAsPlainUser(&plainUserWhy_, {__VA_ARGS__});                          \
    if (plainUser_ == ::testing_support::PlainUser::Done) return;                                                      \
    if (plainUser_ == ::testing_support::PlainUser::Unavailable) GTEST_SKIP() << plainUserWhy_;                        \
  } while (0)
