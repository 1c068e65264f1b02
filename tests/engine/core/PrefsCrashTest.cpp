// A process saving its preferences is killed at random moments; every time, the file must read
// back whole: the contents of one save, never a mix or a torn file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "engine/core/Prefs.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

class PrefsCrash : public testing_support::EngineFixture {};

void SaveForever(int firstGeneration) {
  for (int gen = firstGeneration;; ++gen) {
    Prefs::SetInt("generation", gen);
    Prefs::SetString("text", std::string(static_cast<size_t>(200 + gen % 50), static_cast<char>('a' + gen % 26)));
    Prefs::SetFloat("half", static_cast<float>(gen) / 2);
    for (int k = 0; k < 20; ++k) Prefs::SetInt("k" + std::to_string(k), gen * 100 + k);
    Prefs::Save();
  }
}

TEST_F(PrefsCrash, KilledMidSaveTheFileIsAlwaysOneWholeSave) {
  Log::SetConsole(false);
  std::mt19937 rng(42);
  int kills = 0;
  for (int round = 0; round < 60; ++round) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Prefs::Reload();
      SaveForever(round * 100000);
      ::_exit(0);
    }
    ::usleep(std::uniform_int_distribution<int>(200, 8000)(rng));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ++kills;

    Prefs::Reload();
    if (!Prefs::HasKey("generation")) continue; // killed before its first save finished
    int gen = Prefs::GetInt("generation");
    EXPECT_EQ(Prefs::GetFloat("half"), static_cast<float>(gen) / 2) << "round " << round;
    EXPECT_EQ(Prefs::GetString("text"),
              std::string(static_cast<size_t>(200 + gen % 50), static_cast<char>('a' + gen % 26)));
    for (int k = 0; k < 20; ++k) ASSERT_EQ(Prefs::GetInt("k" + std::to_string(k)), gen * 100 + k) << "round " << round;
  }
  EXPECT_EQ(kills, 60);
  EXPECT_TRUE(log->errorLines().empty()) << "no save left a file that reads as corrupt";
}

} // namespace
