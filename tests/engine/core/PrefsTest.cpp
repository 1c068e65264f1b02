#include "engine/core/Prefs.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>

#include "tests/common/EngineFixture.hpp"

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

} // namespace
