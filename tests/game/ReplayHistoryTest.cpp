// The history of plays: bounded per stage and in stages, saved atomically, read back with a
// damaged line left out and named.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/ReplayHistory.hpp"

namespace fs = std::filesystem;

namespace {

replay::Record Play(int stage, uint32_t n) {
  replay::Record r;
  r.stage = stage;
  r.seed = n;
  r.result = n % 2 ? replay::Result::Win : replay::Result::Lose;
  r.resultFrame = 100 + n;
  r.liftFrame = 40;
  r.version = "1.0";
  r.platform = "linux-x86_64";
  r.points = {{20, 1.0f * static_cast<float>(n), 0, 2}, {22, 2, 0, 3}};
  return r;
}

struct TempDir {
  fs::path path = fs::temp_directory_path() / ("replay-history-" + std::to_string(::getpid()));
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
};

} // namespace

TEST(ReplayHistory, KeepsTheLastPlaysOfEachStageAndTheStagesPlayedLast) {
  replay::History h("unused");
  for (uint32_t n = 1; n <= 12; ++n) h.Add(Play(3, n));
  std::vector<replay::Record> three = h.ForStage(3);
  ASSERT_EQ(three.size(), replay::History::kPerStage);
  EXPECT_EQ(three.front().seed, 8u); // the oldest kept
  EXPECT_EQ(three.back().seed, 12u);

  for (int stage = 100; stage < 100 + static_cast<int>(replay::History::kMaxStages); ++stage) h.Add(Play(stage, 1));
  EXPECT_TRUE(h.ForStage(3).empty()); // played longest ago: gone
  EXPECT_EQ(h.ForStage(100).size(), 1u);
  h.Add(Play(100, 2)); // stage 100 is played again: stage 101 is now the oldest
  h.Add(Play(5000, 1));
  EXPECT_EQ(h.ForStage(100).size(), 2u);
  EXPECT_TRUE(h.ForStage(101).empty());
  EXPECT_LE(h.all().size(), replay::History::kPerStage * replay::History::kMaxStages);
}

TEST(ReplayHistory, StaysWithinItsBytes) {
  replay::History h("unused");
  replay::Record big = Play(1, 1);
  big.points.assign(replay::kMaxPoints, {5, -9999.123f, -0.000123f, 1234.5677f});
  const size_t one = replay::EncodeLink(big).size() + 1;
  for (int stage = 1; stage <= 100; ++stage) {
    big.stage = stage;
    h.Add(big);
  }
  size_t bytes = 0;
  for (const replay::Record& r : h.all()) bytes += replay::EncodeLink(r).size() + 1;
  EXPECT_LE(bytes, replay::History::kMaxFileBytes);
  EXPECT_GT(bytes + one, replay::History::kMaxFileBytes); // as many as fit
  EXPECT_EQ(h.all().back().stage, 100);                   // the newest are kept
}

TEST(ReplayHistory, SavesAtomicallyAndReadsBackLeavingOutADamagedLine) {
  TempDir dir;
  const std::string file = (dir.path / "sub" / "replays.txt").string();
  replay::History h(file);
  for (uint32_t n = 1; n <= 3; ++n) h.Add(Play(n, n));
  std::string error;
  ASSERT_TRUE(h.Save(&error)) << error;
  EXPECT_FALSE(fs::exists(file + ".tmp"));

  replay::History back(file);
  EXPECT_TRUE(back.Load().empty());
  EXPECT_EQ(back.all(), h.all());

  // A line damaged by hand: the others are read, the bad one is named.
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  s.insert(s.find('\n') + 10, "XX");
  std::ofstream(file, std::ios::trunc) << s;
  replay::History damaged(file);
  const std::vector<std::string> problems = damaged.Load();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("replays.txt line 2: replay link:"), std::string::npos) << problems[0];
  EXPECT_EQ(damaged.all().size(), 2u);

  // A folder that cannot be made: false with the reason, the file is not touched.
  std::ofstream(dir.path / "plain") << "a file";
  replay::History nowhere((dir.path / "plain" / "replays.txt").string());
  nowhere.Add(Play(1, 1));
  EXPECT_FALSE(nowhere.Save(&error));
  EXPECT_NE(error.find("cannot make the folder"), std::string::npos) << error;
}

TEST(ReplayHistory, AFileTooLargeIsNotRead) {
  TempDir dir;
  const fs::path file = dir.path / "replays.txt";
  std::ofstream(file) << "x";
  fs::resize_file(file, replay::History::kMaxFileBytes + 1);
  replay::History h(file.string());
  const std::vector<std::string> problems = h.Load();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("not read"), std::string::npos);
  EXPECT_TRUE(h.all().empty());
}
