#include "engine/core/Prefs.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "tests/common/EngineFixture.hpp"
#include "tests/common/PlainUser.hpp"

using namespace eng;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class PrefsTest : public testing_support::EngineFixture {
protected:
  // The hook is set through a static call and would outlast the test, so it is removed even when
  // an assertion ends the test early.
  void TearDown() override {
    Prefs::SetWriteHookForTests(nullptr);
    EngineFixture::TearDown();
  }
};

TEST_F(PrefsTest, ValuesSurviveASaveAndAReload) {
  Prefs::SetInt("level", 3);
  Prefs::SetFloat("volume", 0.25f);
  Prefs::SetString("name", "Ann");
  ASSERT_TRUE(Prefs::Save());
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetInt("level"), 3);
  EXPECT_EQ(Prefs::GetFloat("volume"), 0.25f);
  EXPECT_EQ(Prefs::GetString("name"), "Ann");
  EXPECT_EQ(Prefs::GetInt("missing", 9), 9);
  EXPECT_EQ(Prefs::GetInt("name", 5), 5) << "a key of another type reads as the fallback";
}

TEST_F(PrefsTest, ASaveInterruptedHalfWayLeavesTheOldFile) {
  Prefs::SetInt("level", 1);
  ASSERT_TRUE(Prefs::Save());
  std::string before = ReadAll(Prefs::filePath());
  Prefs::SetInt("level", 2);
  Prefs::SetWriteHookForTests([](int fd, const std::string& bytes) {
    ASSERT_GT(::write(fd, bytes.data(), bytes.size() / 2), 0);
    throw std::runtime_error("power lost");
  });
  EXPECT_FALSE(Prefs::Save());
  EXPECT_EQ(ReadAll(Prefs::filePath()), before);
  EXPECT_FALSE(std::filesystem::exists(Prefs::filePath() + ".tmp"));
  ASSERT_EQ(log->errorLines().size(), 1u);
  EXPECT_NE(log->errorLines()[0].find("power lost"), std::string::npos);
  Prefs::SetWriteHookForTests(nullptr);
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetInt("level"), 1);
}

TEST_F(PrefsTest, ACorruptFileIsKeptAsideAndThePreferencesStartEmpty) {
  const struct {
    const char* what;
    const char* text;
  } cases[] = {
      {"cut short", "{\"level\": {\"t\": \"i\", \"v\": 4"},
      // Numbers their type cannot hold (found by fuzzing: the conversion was undefined).
      {"integer past int", "{\"level\": {\"t\": \"i\", \"v\": 6111111111111111111111111111111}}"},
      {"integer past int, written as an integer", "{\"level\": {\"t\": \"i\", \"v\": 5000000000}}"},
      {"float past float", "{\"level\": {\"t\": \"f\", \"v\": 1e300}}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::create_directories(std::filesystem::path(Prefs::filePath()).parent_path());
    std::filesystem::remove(Prefs::filePath() + ".corrupt");
    { std::ofstream(Prefs::filePath()) << c.text; }
    log->Clear();
    Prefs::Reload();
    EXPECT_FALSE(Prefs::HasKey("level"));
    ASSERT_EQ(log->errorLines().size(), 1u);
    EXPECT_NE(log->errorLines()[0].find("corrupt"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(Prefs::filePath() + ".corrupt"));
    Prefs::SetInt("level", 5);
    EXPECT_TRUE(Prefs::Save());
  }
}

TEST_F(PrefsTest, StoredNumbersWithinTheirTypeReadBack) {
  std::filesystem::create_directories(std::filesystem::path(Prefs::filePath()).parent_path());
  {
    std::ofstream(Prefs::filePath()) << R"({"min": {"t": "i", "v": -2147483648}, "max": {"t": "i", "v": 2147483647},)"
                                        R"( "whole": {"t": "i", "v": 3.0}, "big": {"t": "f", "v": 3.4e38}})";
  }
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetInt("min"), std::numeric_limits<int>::min());
  EXPECT_EQ(Prefs::GetInt("max"), std::numeric_limits<int>::max());
  EXPECT_EQ(Prefs::GetInt("whole"), 3);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("big"), 3.4e38f);
  EXPECT_TRUE(log->errorLines().empty());
}

// One entry that does not read costs that entry only: the others (the mute setting beside a
// damaged progress value) are kept, the damaged file is kept aside whole, and the log names the
// entry.
TEST_F(PrefsTest, ADamagedEntryIsLoggedAndTheOthersAreKept) {
  const struct {
    const char* what;
    const char* entry;
  } cases[] = {
      {"a progress past int", R"({"t": "i", "v": 1e12})"},
      {"a null value", R"({"t": "i", "v": null})"},
      {"a string where a number belongs", R"({"t": "f", "v": "loud"})"},
      {"an unknown type", R"({"t": "x", "v": 3})"},
      {"a type that is not a string", R"({"t": 1, "v": 3})"},
      {"no value", R"({"t": "i"})"},
      {"not an entry", "7"},
  };
  std::filesystem::create_directories(std::filesystem::path(Prefs::filePath()).parent_path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(Prefs::filePath() + ".corrupt");
    const std::string text = std::string(R"({"audio.muted": {"t": "i", "v": 1}, "progress": )") + c.entry +
                             R"(, "name": {"t": "s", "v": "Ann"}})";
    { std::ofstream(Prefs::filePath()) << text; }
    log->Clear();
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("audio.muted"), 1);
    EXPECT_EQ(Prefs::GetString("name"), "Ann");
    EXPECT_FALSE(Prefs::HasKey("progress"));
    ASSERT_EQ(log->errorLines().size(), 1u);
    const std::string line = log->errorLines()[0];
    EXPECT_NE(line.find("'progress'"), std::string::npos) << line;
    EXPECT_NE(line.find("kept aside as " + Prefs::filePath() + ".corrupt, keeping the 2 entries"), std::string::npos)
        << line;
    EXPECT_EQ(ReadAll(Prefs::filePath() + ".corrupt"), text);
    ASSERT_TRUE(Prefs::Save());
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("audio.muted"), 1);
    EXPECT_EQ(log->errorLines().size(), 1u) << "the saved file reads whole";
  }
}

TEST_F(PrefsTest, ASecondDamagedFileDoesNotReplaceTheFirstKeptAside) {
  std::filesystem::create_directories(std::filesystem::path(Prefs::filePath()).parent_path());
  const std::string first = "{\"a\": ", second = "[1, 2";
  { std::ofstream(Prefs::filePath()) << first; }
  Prefs::Reload();
  EXPECT_FALSE(Prefs::HasKey("a"));
  { std::ofstream(Prefs::filePath()) << second; }
  Prefs::Reload();
  EXPECT_FALSE(Prefs::HasKey("a"));
  EXPECT_EQ(ReadAll(Prefs::filePath() + ".corrupt"), first);
  EXPECT_EQ(ReadAll(Prefs::filePath() + ".corrupt.2"), second);
  ASSERT_EQ(log->errorLines().size(), 2u);
  EXPECT_NE(log->errorLines()[1].find("kept aside as " + Prefs::filePath() + ".corrupt.2,"), std::string::npos)
      << log->errorLines()[1];
}

// What a plain user's permissions refuse: a file that cannot be read is not "no file yet" (the
// player's progress is in it), a damaged file that cannot be moved aside is not written over,
// and a folder that cannot be made says why. The file is left byte for byte as it was.
TEST_F(PrefsTest, AFileThatCannotBeReadOrMovedAsideIsNeverSavedOver) {
  QUORVEL_RUN_AS_PLAIN_USER();
  namespace fs = std::filesystem;
  const std::string good = R"({"progress": {"t": "i", "v": 5}})";
  const struct {
    const char* what;
    std::string text;       // the stored file
    mode_t fileMode, dirMode; // of the file and of its folder
    const char* readLine;   // the error when it is read (empty: none)
    const char* saveLine;   // the error when the game then saves
  } cases[] = {
      {"a file without read permission", good, 0200, 0700,
       "cannot be read: Permission denied; starting with empty preferences, and the file is not saved over",
       "Preferences not saved to"},
      {"a damaged file in a folder that may not be written", "{\"progress\": ", 0600, 0500,
       "could not be kept aside: Permission denied; starting with empty preferences, and the file is not saved over",
       "Preferences not saved to"},
  };
  const fs::path dir = fs::path(Prefs::filePath()).parent_path();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(dir);
    ::chmod(dir.c_str(), 0700);
    fs::remove(Prefs::filePath());
    { std::ofstream(Prefs::filePath()) << c.text; }
    ::chmod(Prefs::filePath().c_str(), c.fileMode);
    ::chmod(dir.c_str(), c.dirMode);
    log->Clear();
    Prefs::Reload();
    EXPECT_FALSE(Prefs::HasKey("progress"));
    Prefs::SetInt("progress", 1);
    EXPECT_FALSE(Prefs::Save());
    ASSERT_EQ(log->errorLines().size(), 2u);
    EXPECT_NE(log->errorLines()[0].find(c.readLine), std::string::npos) << log->errorLines()[0];
    EXPECT_EQ(log->errorLines()[0].find("kept aside as"), std::string::npos) << log->errorLines()[0];
    EXPECT_EQ(log->errorLines()[1].rfind(c.saveLine, 0), 0u) << log->errorLines()[1];
    ::chmod(dir.c_str(), 0700);
    ::chmod(Prefs::filePath().c_str(), 0600);
    EXPECT_EQ(ReadAll(Prefs::filePath()), c.text);
    EXPECT_FALSE(fs::exists(Prefs::filePath() + ".corrupt"));
  }
  // Once the file reads again, so do its entries, and saves go through.
  Prefs::Reload();
  fs::remove(Prefs::filePath());
  EXPECT_TRUE(Prefs::Save());

  // A data folder that cannot be made: the cause is the permission, not a missing file.
  const fs::path locked = dataDir / "locked";
  fs::create_directories(locked);
  ::chmod(locked.c_str(), 0500);
  const fs::path keep = dataDir;
  dataDir = locked / "data";
  RestartEngine();
  Prefs::SetInt("progress", 2);
  EXPECT_FALSE(Prefs::Save());
  ASSERT_EQ(log->errorLines().size(), 1u);
  EXPECT_NE(log->errorLines()[0].find("cannot make the folder " + dataDir.string() + ": Permission denied"),
            std::string::npos)
      << log->errorLines()[0];
  ::chmod(locked.c_str(), 0700);
  dataDir = keep;
}

// A run on scratch data saves there without waiting for the disk, and a folder a stop has
// removed stays removed: the save fails quietly instead of making it again.
TEST(ScratchPrefs, SavesIntoTheFolderAndNeverMakeItAgain) {
  namespace fs = std::filesystem;
  testing_support::TempDir tmp;
  const fs::path dir = tmp.path() / "run";
  fs::create_directories(dir);
  EngineConfig config;
  config.dataDir = dir.string();
  config.scratchData = true;
  config.consoleLog = false;
  Engine engine(config);
  LogCapture log;
  Prefs::Reload();
  Prefs::SetInt("stage", 4);
  ASSERT_TRUE(Prefs::Save());
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetInt("stage"), 4);
  fs::remove_all(dir);
  Prefs::SetInt("stage", 5);
  EXPECT_FALSE(Prefs::Save());
  EXPECT_FALSE(fs::exists(dir));
  EXPECT_TRUE(log.errorLines().empty());
}

} // namespace
