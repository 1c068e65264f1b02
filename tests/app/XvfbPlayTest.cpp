// The game in a real window on an X server of the test's own (Xvfb), played with real X input
// (xdotool): a stroke drawn with the mouse wins the stage; quick double and triple clicks on
// Next Stage and Restart load the stage and never reach it as a tap; a loss watched again with
// Replay, and its shared link played by the program; a long wall earns one star and a short one
// three, on the banner and then on the stage select.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/Autoplay.hpp"
#include "app/Runner.hpp"
#include "app/WindowRun.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/Time.hpp"
#include "engine/input/Camera.hpp"
#include "engine/window/Window.hpp"
#include "engine/render/Screenshot.hpp"
#include "game/BreakableObject.hpp"
#include "game/Endless.hpp"
#include "game/GameManager.hpp"
#include "game/ReplayControls.hpp"
#include "game/Replays.hpp"
#include "game/Progress.hpp"
#include "game/StageChanger.hpp"
#include "game/StageResult.hpp"
#include "game/StageSelect.hpp"
#include "game/Stars.hpp"
#include "game/UiBuild.hpp"
#include "game/wall/WallManager.hpp"
#include "tests/common/EngineFixture.hpp"
#include "tests/common/ScratchAssets.hpp"
#include "tests/common/XServer.hpp"

extern char** environ;

using namespace eng;

namespace {

pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

class XvfbPlay : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::filesystem::exists("/usr/bin/Xvfb") || !std::filesystem::exists("/usr/bin/xdotool")) return;
    x_ = std::make_unique<testing_support::XvfbServer>(300, 11, "700x1100x24");
    if (!x_->up()) return;
    oldAudio_ = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
    setenv("SDL_AUDIODRIVER", "dummy", 1); // no sound card in tests
    serverUp_ = true;

    app::RegisterAllTypes();
    EngineConfig c;
    c.headless = false; // the real clock, as a player's game runs
    c.dataDir = data_.path().string();
    // The game's assets, but stage 1's info file without a rated shortest win (its stored
    // solution earns three stars) and a pack of three Endless stages copied from stages 1 to 3.
    assets_.SetInfo(1);
    assets_.AddPack({1, 2, 3});
    c.assetsDir = assets_.dir();
    c.consoleLog = false;
    engine_ = std::make_unique<Engine>(c);
    Prefs::Reload();
    GlDeviceOptions o;
    o.width = 540;
    o.height = 960;
    std::string error;
    windowUp_ = engine_->System<WindowSystem>().Open(o, &error);
    ASSERT_TRUE(windowUp_) << error;
    ASSERT_TRUE(app::StartGame(*engine_));
    last_ = SDL_GetPerformanceCounter();
  }
  void TearDown() override {
    engine_.reset();
    x_.reset(); // the server goes after the window that uses it
    if (serverUp_) {
      if (oldAudio_.empty())
        unsetenv("SDL_AUDIODRIVER");
      else
        setenv("SDL_AUDIODRIVER", oldAudio_.c_str(), 1);
    }
  }

  // One real frame: measured time, shown in the window.
  void Frame() {
    const uint64_t now = SDL_GetPerformanceCounter();
    float dt =
        static_cast<float>(static_cast<double>(now - last_) / static_cast<double>(SDL_GetPerformanceFrequency()));
    last_ = now;
    app::StepShownFrame(*engine_, std::min(dt, 0.1f));
    engine_->System<WindowSystem>().Present();
  }
  bool RunUntil(const std::function<bool()>& done, float seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < end) {
      Frame();
      if (done()) return true;
    }
    return false;
  }
  void Run(float seconds) {
    RunUntil([] { return false; }, seconds);
  }
  // xdotool with these commands, while the game runs; waits for it to finish.
  void Xdo(std::vector<std::string> commands) {
    commands.insert(commands.begin(), "/usr/bin/xdotool");
    const pid_t pid = Spawn(commands);
    ASSERT_GT(pid, 0);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) Frame();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "xdotool failed";
    Frame();
  }
  // X screen coordinates of a screen point (pixels, origin bottom-left of the window).
  std::vector<std::string> At(Vector2 p) {
    int x = 0, y = 0;
    SDL_GetWindowPosition(engine_->System<WindowSystem>().device()->window(), &x, &y);
    return {"mousemove", "--sync", std::to_string(x + static_cast<int>(p.x)),
            std::to_string(y + Screen::height() - static_cast<int>(p.y))};
  }
  Ref<GameManager> Manager() { return FindObjectOfType<GameManager>(); }
  Ref<StageChanger> Changer() { return FindObjectOfType<StageChanger>(); }
  bool Ready(int stage) { return Ready("stage" + std::to_string(stage)); }
  bool Ready(const std::string& scene) {
    return RunUntil(
        [&] {
          Ref<StageChanger> c = Changer();
          Ref<GameManager> g = Manager();
          return c && g && !c->isLoading() && c->loadedStage().name() == scene &&
                 g->StateType() == GameManager::State::Init && app::StrokesAccepted();
        },
        10);
  }
  // The solution stroke (or `points`) with the mouse: down, a move to each point, up; then the
  // walkers go.
  bool DrawAndWin(int stage, std::vector<Vector3> points = {}) {
    if (points.empty())
      for (auto& p : app::LoadSolution(stage)) points.emplace_back(p[0], p[1], p[2]);
    Draw(points);
    // The walkers take seconds to come to rest: let game time run faster while they do.
    Time::SetTimeScale(4);
    const bool won = RunUntil([&] { return Manager()->StateType() == GameManager::State::Win; }, 12);
    Time::SetTimeScale(1);
    return won;
  }
  void Draw(const std::vector<std::vector<float>>& points) {
    std::vector<Vector3> v;
    for (auto& p : points) v.emplace_back(p[0], p[1], p[2]);
    Draw(v);
  }
  void Draw(const std::vector<Vector3>& points) {
    std::vector<std::string> cmd;
    bool first = true;
    for (const Vector3& p : points) {
      for (auto& a : At(Vector2(Camera::main()->WorldToScreenPoint(p)))) cmd.push_back(a);
      if (first) cmd.insert(cmd.end(), {"mousedown", "1"});
      cmd.insert(cmd.end(), {"sleep", "0.03"});
      first = false;
    }
    cmd.insert(cmd.end(), {"mouseup", "1"});
    Xdo(cmd);
  }
  // Quick clicks (120 ms apart) on `g`, then a moment of play.
  void Clicks(const GameObject& g, int n) {
    std::vector<std::string> cmd = At(app::ScreenCenterOf(g));
    cmd.insert(cmd.end(), {"click", "--repeat", std::to_string(n), "--delay", "120", "1"});
    Xdo(cmd);
    Run(0.6f);
  }
  void ExpectUntouched(int stage, const std::string& what) {
    EXPECT_EQ(Changer()->stageNo(), stage) << what;
    EXPECT_EQ(Manager()->StateType(), GameManager::State::Init) << what << ": no click reached the stage as a tap";
    Ref<WallManager> wm = FindObjectOfType<WallManager>();
    EXPECT_TRUE(wm->PointerPathes.empty()) << what;
    EXPECT_FALSE(wm->EndDraw()) << what;
  }

  // The window's frame as a PNG in the data folder (and in $QUORVEL_TEST_SHOTS when set, to look
  // at); returns the pixels that are the stars' bright gold inside `area` (screen pixels, origin
  // bottom-left).
  int ShotGold(const std::string& name, const Rect& area) {
    const std::string file = (data_.path() / name).string();
    std::string error;
    EXPECT_TRUE(app::SaveScreenshot(file, &error)) << error;
    if (const char* keep = std::getenv("QUORVEL_TEST_SHOTS")) {
      std::error_code ec;
      std::filesystem::create_directories(keep, ec);
      std::filesystem::copy_file(file, std::filesystem::path(keep) / name,
                                 std::filesystem::copy_options::overwrite_existing, ec);
    }
    int w = 0, h = 0, c = 0;
    unsigned char* px = stbi_load(file.c_str(), &w, &h, &c, 4);
    if (!px) {
      ADD_FAILURE() << file << " does not read back";
      return 0;
    }
    int gold = 0;
    for (int y = std::max(0, static_cast<int>(area.y)); y < std::min(h, static_cast<int>(area.y + area.height)); ++y)
      for (int x = std::max(0, static_cast<int>(area.x)); x < std::min(w, static_cast<int>(area.x + area.width)); ++x) {
        const unsigned char* p = px + 4 * ((h - 1 - y) * w + x); // the file's rows run top down
        gold += p[0] > 215 && p[1] > 170 && p[1] < 235 && p[2] < 90;
      }
    stbi_image_free(px);
    return gold;
  }

  testing_support::TempDir data_;
  testing_support::ScratchAssets assets_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<testing_support::XvfbServer> x_;
  bool serverUp_ = false, windowUp_ = false;
  std::string oldAudio_;
  uint64_t last_ = 0;
};

TEST_F(XvfbPlay, DoubleAndTripleClicksOnNextStageAndRestartNeverLoseTheStage) {
  if (!serverUp_) GTEST_SKIP() << "no Xvfb or xdotool here";
  ASSERT_TRUE(windowUp_);
  ASSERT_TRUE(Ready(1));
  ASSERT_TRUE(DrawAndWin(1)) << "the mouse stroke wins stage 1";
  Run(0.2f);
  GameObject& next = FindObjectOfType<ShowNextStage>()->ButtonNextStage->gameObject();
  Clicks(next, 2);
  ExpectUntouched(2, "double click on Next Stage");
  GameObject* restart = engine_->FindGameObject("ButtonRestart");
  ASSERT_NE(restart, nullptr);
  Clicks(*restart, 3);
  ExpectUntouched(2, "triple click on Restart");
  ASSERT_TRUE(Ready(2));
  ASSERT_TRUE(DrawAndWin(2)) << "the mouse stroke wins stage 2";
  Run(0.2f);
  Clicks(next, 3);
  ExpectUntouched(3, "triple click on Next Stage");
  Clicks(*restart, 2);
  ExpectUntouched(3, "double click on Restart");
}

// A loss drawn with the mouse (half the solution: a wall too short), then Replay: the same wall
// grows, the same vase breaks (a picture of it in the replay), the same result on the same frame.
// Share puts the text and the link where the desktop's share goes (the clipboard), and the
// program, given that link, plays the same play.
TEST_F(XvfbPlay, ALossWatchedAgainAndItsSharedLinkPlayed) {
  if (!serverUp_) GTEST_SKIP() << "no Xvfb or xdotool here";
  ASSERT_TRUE(windowUp_);
  ASSERT_TRUE(Ready(1));
  std::vector<std::vector<float>> half = app::LoadSolution(1);
  half.resize(half.size() / 2);
  Draw(half);
  ASSERT_TRUE(RunUntil([&] { return Manager()->StateType() == GameManager::State::Lose; }, 12)) << "half a wall loses";
  Replays& rep = Replays::Get();
  ASSERT_TRUE(rep.last().has_value());
  const replay::Record rec = *rep.last();
  EXPECT_EQ(rec.points.size(), half.size());
  Run(0.3f);
  Ref<ReplayControls> controls = FindObjectOfType<ReplayControls>();
  ASSERT_TRUE(controls && controls->offered());
  Clicks(controls->replayButton()->gameObject(), 1);
  ASSERT_TRUE(rep.active() || rep.phase() == Replays::Phase::Finished);

  auto broken = [&] {
    for (auto& b : FindObjectsOfType<BreakableObject>())
      if (b->IsBreak()) return true;
    return false;
  };
  // The vase breaks and the stage is lost in one frame: the replay is Finished then.
  ASSERT_TRUE(RunUntil(
      [&] { return (rep.phase() == Replays::Phase::Playing || rep.phase() == Replays::Phase::Finished) && broken(); },
      10))
      << "the replay breaks";
  EXPECT_EQ(FindObjectOfType<WallManager>()->PointerPathes.size(), rec.points.size()) << "the replay's wall";
  for (int i = 0; i < 8; ++i) Frame(); // the rubble flies
  const std::string picture = (data_.path() / "replay-break.png").string();
  std::string error;
  ASSERT_TRUE(Screenshot::WritePng(picture, &error)) << error;
  if (const char* keep = std::getenv("REPLAY_PICTURE")) std::filesystem::copy_file(picture, keep,
                                                                std::filesystem::copy_options::overwrite_existing);
  ASSERT_TRUE(RunUntil([&] { return rep.phase() == Replays::Phase::Finished; }, 10));
  EXPECT_EQ(rep.reached(), replay::Result::Lose);
  // The replay counts its frames at the fixed frame time; the mouse's play ran on the real clock.
  EXPECT_FALSE(rep.differs());
  Run(0.2f);
  EXPECT_NE(controls->caption()->text().find("lost after"), std::string::npos) << controls->caption()->text();

  SDL_SetClipboardText("");
  Clicks(controls->shareButton()->gameObject(), 1);
  char* clip = SDL_GetClipboardText();
  const std::string shared = clip ? clip : "";
  SDL_free(clip);
  EXPECT_NE(shared.find("My play of stage 1 in Wallbreak: lost"), std::string::npos) << shared;
  const std::string link(replay::FindLink(shared));
  ASSERT_FALSE(link.empty()) << shared;
  EXPECT_EQ(replay::DecodeLink(link), rec);

  const std::string cmd = std::string(WALLBREAK_PROGRAM) + " --replay '" + link + "' --headless 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  EXPECT_EQ(WEXITSTATUS(::pclose(p)), 0) << out;
  EXPECT_NE(out.find("replay of stage1"), std::string::npos) << out;
  EXPECT_NE(out.find(": lose at frame"), std::string::npos) << out;
}

TEST_F(XvfbPlay, ALongWallEarnsOneStarAShortOneThreeAndTheSelectKeepsTheBest) {
  if (!serverUp_) GTEST_SKIP() << "no Xvfb or xdotool here";
  ASSERT_TRUE(windowUp_);
  ASSERT_TRUE(Ready(1));
  // Stage 1's solution is 6 long and it has no budget: a 14-unit wall (the line widened, then a
  // tail up the right side) is past twice that.
  std::vector<Vector3> longWall;
  for (int i = 0; i <= 9; ++i) longWall.emplace_back(-5 + 10 * i / 9.0f, 0, 0);
  for (int i = 1; i <= 3; ++i) longWall.emplace_back(5, 0, 4 * i / 3.0f);
  ASSERT_TRUE(DrawAndWin(1, longWall)) << "the long wall wins stage 1";
  Ref<ClearStars> stars = FindObjectOfType<ClearStars>();
  ASSERT_TRUE(RunUntil([&] { return stars->lit() == 1; }, 5));
  Run(1.0f); // a second star would have come by now
  EXPECT_EQ(stars->earned(), 1);
  EXPECT_EQ(stars->lit(), 1);
  EXPECT_EQ(Progress::BestStars(1), 1);
  const Rect row = ui_build::ScreenRect(*stars->Row);
  const int oneStar = ShotGold("stars-one.png", row);

  GameObject* restart = engine_->FindGameObject("ButtonRestart");
  ASSERT_NE(restart, nullptr);
  Clicks(*restart, 1);
  ASSERT_TRUE(Ready(1));
  ASSERT_TRUE(DrawAndWin(1)) << "the solution wins stage 1";
  ASSERT_TRUE(RunUntil([&] { return stars->lit() == 3; }, 5));
  Run(0.5f);
  EXPECT_EQ(Progress::BestStars(1), 3);
  const int threeStars = ShotGold("stars-three.png", ui_build::ScreenRect(*stars->Row));
  EXPECT_GT(oneStar, 50) << "one star lit in the picture";
  EXPECT_GT(threeStars, 2 * oneStar) << "three stars lit in the picture";
  EXPECT_LT(threeStars, 4 * oneStar);

  // The stage select, opened with the mouse: stage 1's tile shows its best, three.
  Ref<StageSelect> select = FindObjectOfType<StageSelect>();
  Clicks(select->OpenButton->gameObject(), 1);
  ASSERT_TRUE(select->isOpen());
  Run(0.3f);
  ASSERT_FALSE(select->tiles().empty());
  const StageSelect::Tile& tile = select->tiles().front();
  EXPECT_EQ(tile.stars, 3);
  GameObject* tileStars = nullptr;
  for (int i = 0; i < tile.button->transform().childCount(); ++i)
    if (tile.button->transform().GetChild(i).gameObject().name() == "Stars")
      tileStars = &tile.button->transform().GetChild(i).gameObject();
  ASSERT_NE(tileStars, nullptr);
  EXPECT_GT(ShotGold("stars-select.png", ui_build::ScreenRect(dynamic_cast<RectTransform&>(tileStars->transform()))), 20)
      << "the tile's stars lit in the picture";
}

TEST_F(XvfbPlay, TheEndlessTrackIsPlayedFromTheSelectWithNextAndTodaysStage) {
  if (!serverUp_) GTEST_SKIP() << "no Xvfb or xdotool here";
  ASSERT_TRUE(windowUp_);
  ASSERT_TRUE(Ready(1));
  Ref<StageSelect> select = FindObjectOfType<StageSelect>();
  Clicks(select->OpenButton->gameObject(), 1);
  ASSERT_TRUE(select->isOpen());
  ASSERT_TRUE(select->trackButton()) << "the pack's track row";
  Clicks(select->trackButton()->gameObject(), 1);
  ASSERT_EQ(select->showing(), track::Id::Endless);
  ShotGold("endless-select.png", Rect());
  ASSERT_EQ(select->tiles().size(), 3u);
  Clicks(select->tiles().front().button->gameObject(), 1);
  ASSERT_TRUE(Ready("endless1"));
  ASSERT_TRUE(DrawAndWin(1)) << "stage 1's solution wins its copy";
  Run(1.5f);
  ShotGold("endless-clear.png", Rect());
  EXPECT_TRUE(endless::Cleared(1));
  EXPECT_EQ(Progress::HighestCleared(), 0) << "the hand-made stages' record is apart";

  Clicks(FindObjectOfType<ShowNextStage>()->ButtonNextStage->gameObject(), 1);
  ASSERT_TRUE(Ready("endless2"));
  Clicks(select->OpenButton->gameObject(), 1);
  ASSERT_TRUE(select->isOpen());
  EXPECT_EQ(select->showing(), track::Id::Endless) << "the select opens on the track being played";
  ASSERT_TRUE(select->todayButton());
  Clicks(select->todayButton()->gameObject(), 1);
  ASSERT_TRUE(Ready("endless" + std::to_string(endless::StageOfToday())));
  ShotGold("endless-today.png", Rect());
}

} // namespace
