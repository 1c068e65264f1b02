// Faults the game survives and reports clearly: broken, missing and incomplete stage files, a
// template or texture that is not there, a web request to a closed port, a full disk.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Runner.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/SceneQueries.hpp"
#include "engine/render/Texture2D.hpp"
#include "game/GameManager.hpp"
#include "game/StageChanger.hpp"
#include "services/Texture2DUtil.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
// Replaces the whole file. The temporary stream closes at the end of the statement, so the text is
// written out before the next line can have the engine read it.
void Write(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary | std::ios::trunc) << s; }

class Faults : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    app::RegisterAllTypes();
    // Each test breaks files in a copy of its own, and the engine starts only once that copy is
    // complete.
    fs::copy(QUORVEL_ASSETS_SOURCE_DIR, assets.path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    testing_support::EngineOptions o;
    o.assetsDir = assets.path().string();
    StartEngine(o);
  }
  fs::path Scene(const std::string& name) { return assets.path() / "scenes" / (name + ".json"); }
  Ref<StageChanger> changer() { return FindObjectOfType<StageChanger>(); }
  // Waits until the changer stands at `stage` and has stopped loading. True does not mean that the
  // stage loaded: after a failed load stageNo() has moved on while loadedStage() is still the old
  // one, so the tests check both.
  bool Settled(int stage) {
    return RunUntil(
        [&] {
          Ref<StageChanger> c = changer();
          return c && !c->isLoading() && c->stageNo() == stage;
        },
        60);
  }
  bool ErrorMentions(const std::string& what) {
    for (auto& e : log->errorLines())
      if (e.find(what) != std::string::npos) return true;
    return false;
  }
  testing_support::TempDir assets;
};

// One game meets all the faults in turn. Stages 2 and 3 are mended and loaded before the next
// fault, so that it is known each time which old stage has to stay.
TEST_F(Faults, BrokenStageFilesFailNamingTheFileAndTheGameGoesOn) {
  std::string stage2 = Read(Scene("stage2"));
  Write(Scene("stage2"), stage2.substr(0, stage2.size() / 2)); // truncated
  std::string stage3 = Read(Scene("stage3"));
  size_t at = stage3.find("\"template\": \"Rubble\"");
  ASSERT_NE(at, std::string::npos);
  // 20 is the length of the Rubble text found above; the new text is 28 long, the count used later
  // to swap it back. replace() changes stage3 itself, so from here on the string holds the broken
  // text.
  Write(Scene("stage3"), stage3.replace(at, 20, "\"template\": \"NoSuchTemplate\""));
  fs::remove(Scene("stage4"));

  LoadScene("MainScene", Read(Scene("MainScene")));
  ASSERT_TRUE(RunUntil([&] { return changer() && changer()->loadedStage().name() == "stage1"; }, 60));

  // Truncated: the load fails naming the file; the old stage stays and frames go on.
  log->Clear();
  changer()->OnNextStage();
  ASSERT_TRUE(Settled(2));
  Step(5);
  EXPECT_TRUE(ErrorMentions("scenes/stage2.json: not valid JSON")) << log->errorLines().front();
  EXPECT_EQ(changer()->loadedStage().name(), "stage1");

  // Mended on disk, the restart button loads it.
  Write(Scene("stage2"), stage2);
  // Restart goes by the stage number, 2, not by the stage still in place, 1, which is why it can
  // retry a failed load.
  changer()->OnRestartStage();
  ASSERT_TRUE(Settled(2));
  Step(3);
  EXPECT_EQ(changer()->loadedStage().name(), "stage2");
  EXPECT_EQ(GameManager::Instance()->StateType(), GameManager::State::Init);

  // A template that does not exist: named with the stage file and the field that asks for it.
  log->Clear();
  changer()->OnNextStage();
  ASSERT_TRUE(Settled(3));
  Step(3);
  EXPECT_TRUE(ErrorMentions("templates/NoSuchTemplate.json: file not found"));
  EXPECT_TRUE(ErrorMentions("scenes/stage3.json: object '"));
  EXPECT_EQ(changer()->loadedStage().name(), "stage2");

  // A stage file that is missing.
  Write(Scene("stage3"), stage3.replace(at, 28, "\"template\": \"Rubble\""));
  changer()->OnRestartStage();
  ASSERT_TRUE(Settled(3));
  Step(3);
  // Stage 3 must really be in place, or the last check could not tell that it stayed.
  ASSERT_EQ(changer()->loadedStage().name(), "stage3");
  log->Clear();
  changer()->OnNextStage();
  ASSERT_TRUE(Settled(4));
  Step(3);
  EXPECT_TRUE(ErrorMentions("scenes/stage4.json: file not found"));
  EXPECT_EQ(changer()->loadedStage().name(), "stage3");
}

TEST_F(Faults, TexturesThatAreMissingOrNotImages) {
  Write(assets.path() / "textures" / "notimage.png", "this is not a picture");
  // Caught by hand, not with EXPECT_THROW, because the message must name the file. An exception of
  // another type passes the catch and fails the test.
  try {
    Assets::Load<Texture2D>("textures/missing.png");
    ADD_FAILURE() << "a missing texture loaded";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("textures/missing.png"), std::string::npos) << e.what();
  }
  try {
    Assets::Load<Texture2D>("textures/notimage.png");
    ADD_FAILURE() << "a file that is no image loaded";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("textures/notimage.png"), std::string::npos) << e.what();
  }
}

TEST_F(Faults, AWebRequestToAClosedPortGivesNothingAndOneErrorLine) {
  // A port that nothing listens on: bound once to learn a free number, then closed.
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, which asks the system for a free one; getsockname then fills in the number,
  // in network byte order, hence the ntohs below.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  std::string url = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/x.png";
  LoadScene("empty", R"({"objects": []})");
  auto task = Quorvel::Texture2DUtilAsync::WebRequest(url, false, CancellationToken::None());
  // Ends when the task is done or the limit is reached; the assert after it keeps Result() from
  // being asked of an unfinished task.
  RunUntil([&] { return task.isDone(); }, 600);
  ASSERT_TRUE(task.isDone());
  EXPECT_TRUE(task.Result().isNull());
  ASSERT_EQ(log->errorLines().size(), 1u);
  // rfind from position 0 tests for a prefix; the cause that follows it is left open.
  EXPECT_EQ(log->errorLines()[0].rfind("LoadTexture:" + url + "  is Error: ", 0), 0u) << log->errorLines()[0];
}

TEST_F(Faults, AFullDiskLeavesTheOldPreferencesAndSaysSo) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  Prefs::SetInt("level", 1);
  ASSERT_TRUE(Prefs::Save());
  std::string before = Read(Prefs::filePath());
  // The file written aside lands on a device that is always full.
  fs::create_symlink("/dev/full", Prefs::filePath() + ".tmp");
  Prefs::SetInt("level", 2);
  EXPECT_FALSE(Prefs::Save());
  EXPECT_EQ(Read(Prefs::filePath()), before);
  ASSERT_EQ(log->errorLines().size(), 1u);
  EXPECT_NE(log->errorLines()[0].find("No space left on device"), std::string::npos) << log->errorLines()[0];
  // Drops the unsaved 2 from memory and reads the file again, so the 1 shows that what is on disk
  // still loads.
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetInt("level"), 1);
}

} // namespace
