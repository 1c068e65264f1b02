// Progress across program restarts, the stage select, the ending, and what a play sounds like.
#include "game/Progress.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Autoplay.hpp"
#include "engine/anim/ParticleSystem.hpp"
#include "engine/audio/Audio.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Registry.hpp"
#include "engine/core/Screen.hpp"
#include "engine/input/Camera.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/platform/Device.hpp"
#include "game/Banner.hpp"
#include "game/Ending.hpp"
#include "game/Sound.hpp"
#include "game/StageList.hpp"
#include "game/StageResult.hpp"
#include "game/StageSelect.hpp"
#include "tests/game/FinishSupport.hpp"

using namespace eng;

namespace {

// The helpers look their object up again on every call instead of keeping a Ref, so they stay
// usable after RestartEngine() and StartGame() have built a new scene within one test.
class ProgressTest : public GameFixture {
protected:
  // Reads the file itself and not the values Prefs holds in memory, so a key set but not yet
  // written does not show up. A missing file gives an empty string, which makes the search for the
  // key fail.
  std::string PrefsOnDisk() {
    std::ifstream in(Prefs::filePath());
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  Ref<Ending> TheEnding() { return FindObjectOfType<Ending>(); }
  Ref<StageSelect> Select() { return FindObjectOfType<StageSelect>(); }
  // Dereferences the lookup unchecked, so call it only once the game is started and a
  // ShowNextStage exists.
  GameObject& NextButton() { return FindObjectOfType<ShowNextStage>()->ButtonNextStage->gameObject(); }
};

TEST_F(ProgressTest, AClearIsSavedAtOnceAndTheNextStartContinuesAfterIt) {
  StartGame();
  ASSERT_TRUE(WaitStage(1)) << "a fresh install starts at stage 1";
  // The log line belongs to a start that resumes. It must be absent here and present after the
  // restart below, which shows the two starts take different paths.
  EXPECT_FALSE(log->Contains("Progress: continuing"));
  ASSERT_EQ(Play(1), GameManager::State::Win);
  Step(1);
  // On disk already, without a pause.
  EXPECT_NE(PrefsOnDisk().find(Progress::kHighestClearedKey), std::string::npos) << PrefsOnDisk();
  EXPECT_EQ(Progress::HighestCleared(), 1);

  RestartEngine();
  StartGame();
  // The record is 1, so the first uncleared stage is 2.
  ASSERT_TRUE(WaitStage(2)) << "the next start continues at the first uncleared stage";
  EXPECT_TRUE(log->Contains("Progress: continuing at stage2"));
  // A stage played again below the record leaves the record alone.
  Changer()->OpenStage(1);
  ASSERT_TRUE(WaitStage(1));
  ASSERT_EQ(Play(1), GameManager::State::Win);
  Step(1);
  // Stage 1 is won a second time with the record at 1. Code that added one per win would now say
  // 2.
  EXPECT_EQ(Progress::HighestCleared(), 1);
  // A loss records nothing.
  Changer()->OpenStage(2);
  ASSERT_TRUE(WaitStage(2));
  // The second argument makes the scripted stroke lose the stage. Stage 2 lies above the record,
  // so a store that recorded any finished play would move it from 1 to 2.
  ASSERT_EQ(Play(2, true), GameManager::State::Lose);
  Step(1);
  EXPECT_EQ(Progress::HighestCleared(), 1);
}

TEST_F(ProgressTest, AStartWithEveryStageClearedOpensTheEndingOverTheLastStage) {
  const int last = StageList::Last();
  // The ending is expected over the last stage, so last must differ from stage 1, where a fresh
  // install starts. With a single stage the two starts would look the same.
  ASSERT_GE(last, 2);
  Prefs::SetInt(Progress::kHighestClearedKey, last);
  // Written out explicitly because the value has to get through the engine restart on the next
  // line.
  Prefs::Save();
  RestartEngine();
  StartGame();
  // No uncleared stage is left to continue at, so the start falls back to the last stage. The
  // ending is checked two frames after that stage has loaded.
  ASSERT_TRUE(WaitStage(last));
  Step(2);
  ASSERT_TRUE(TheEnding().isAlive());
  EXPECT_TRUE(TheEnding()->isOpen());
}

TEST_F(ProgressTest, StageSelectMarksClearedOpenAndLockedAndLoadsTheChosenStage) {
  // Set before StartGame(), since the starting stage is chosen from it. No restart follows, so
  // unlike the test above this one needs no Save().
  Prefs::SetInt(Progress::kHighestClearedKey, 3);
  StartGame();
  ASSERT_TRUE(WaitStage(4));
  Settle();
  Click(*Select()->OpenButton->gameObjectRef());
  ASSERT_TRUE(Select()->isOpen());
  // The tiles are indexed again after the loop: tiles[5], the sixth stage, must be locked and
  // tiles[1], the second, cleared. The build list therefore needs at least six stages for this
  // test.
  const auto& tiles = Select()->tiles();
  ASSERT_EQ(tiles.size(), StageList::Numbers().size()) << "one tile per stage of the build list";
  for (const auto& t : tiles) {
    // With a record of 3, stages 1 to 3 are cleared, 4 is open and 5 upwards are locked. Exactly
    // one stage is open, the one a start would continue at.
    const auto want = t.stage <= 3   ? Progress::StageState::Cleared
                      : t.stage == 4 ? Progress::StageState::Open
                                     : Progress::StageState::Locked;
    EXPECT_EQ(t.state, want) << "stage " << t.stage;
    // Cleared and open tiles can both be pressed; being locked is the single reason for a tile to
    // be disabled.
    EXPECT_EQ(t.button->interactable(), want != Progress::StageState::Locked) << "stage " << t.stage;
  }
  // A locked tile does nothing; the screen stays.
  Click(tiles[5].button->gameObject());
  EXPECT_TRUE(Select()->isOpen());
  EXPECT_EQ(Changer()->stageNo(), 4);
  // A cleared one loads through the stage changer's loading sequence.
  log->Clear();
  // The log was emptied just before this click, so the count of loads below starts from zero.
  Click(tiles[1].button->gameObject());
  EXPECT_FALSE(Select()->isOpen());
  ASSERT_TRUE(WaitStage(2));
  EXPECT_EQ(log->Count("Loaded stage"), 1);
  // Back closes it without a load.
  Click(*Select()->OpenButton->gameObjectRef());
  Click(*Select()->BackButton->gameObjectRef());
  EXPECT_FALSE(Select()->isOpen());
  // Still the one load from the tile click, so opening the screen and going back added none.
  EXPECT_EQ(log->Count("Loaded stage"), 1);
}

TEST_F(ProgressTest, AfterTheLastStageNextStageOpensTheEndingWhoseButtonsWork) {
  const int last = StageList::Last();
  // One short of the end, so the game starts on the last stage and a single win completes the
  // record.
  Prefs::SetInt(Progress::kHighestClearedKey, last - 1);
  StartGame();
  ASSERT_TRUE(WaitStage(last));
  ASSERT_EQ(Play(last), GameManager::State::Win);
  // Checked with no Step() in between: the record is already raised when Play() returns the win.
  EXPECT_EQ(Progress::HighestCleared(), last);
  Step(5);
  Click(NextButton());
  ASSERT_TRUE(TheEnding()->isOpen());
  EXPECT_TRUE(log->Contains("All stages cleared"));
  // Nothing under it can be pressed: the Restart and Next Stage buttons are covered.
  for (const char* covered : {"ButtonRestart", "ButtonNextStage"}) {
    // Raycasts at the centre of each button and looks at the front hit, the object that would take
    // a press there. The list must be non-empty before front() is read. Any object with another
    // name counts as a cover, so the test does not depend on how the ending is built.
    std::vector<RaycastResult> hits;
    EventSystem::Get().RaycastAll(app::ScreenCenterOf(Named(covered)), hits);
    ASSERT_FALSE(hits.empty());
    EXPECT_NE(hits.front().gameObject->name(), covered);
  }
  // Stage select, and Back returns to the ending.
  Click(*TheEnding()->StageSelectButton->gameObjectRef());
  // The ending gives way to the stage select and comes back on Back, so the two screens are not
  // open together.
  EXPECT_FALSE(TheEnding()->isOpen());
  ASSERT_TRUE(Select()->isOpen());
  // The record equals the last stage, so no tile is left open or locked.
  for (const auto& t : Select()->tiles()) EXPECT_EQ(t.state, Progress::StageState::Cleared) << t.stage;
  Click(*Select()->BackButton->gameObjectRef());
  EXPECT_TRUE(TheEnding()->isOpen());
  // Play again: stage 1 through the loading sequence.
  Click(*TheEnding()->PlayAgainButton->gameObjectRef());
  EXPECT_FALSE(TheEnding()->isOpen());
  ASSERT_TRUE(WaitStage(1));
  EXPECT_EQ(Changer()->stageNo(), 1);
  // Winning stage 1 again shows the play really restarted and the ending left nothing behind that
  // blocks input.
  EXPECT_EQ(Play(1), GameManager::State::Win) << "stage 1 plays again";
}

TEST_F(ProgressTest, StageNamesComeFromInfoFilesWithStageNAsTheFallback) {
  // Must outlive the engine started on it: info files are read when a name is asked for, as the
  // error count further down shows.
  testing_support::TempDir assets;
  std::filesystem::create_directories(assets.path() / "scenes");
  std::ofstream(assets.path() / "project.json")
      << R"({"scenes": ["MainScene", "stage1", "stage2", "stage3", "stage12", "stageX"]})";
  std::ofstream(assets.path() / "scenes/stage2.info.json") << R"({"name": "Two Vases", "idea": "one wall, two"})";
  std::ofstream(assets.path() / "scenes/stage3.info.json") << R"({"title": "no name key"})";
  testing_support::EngineOptions o;
  o.assetsDir = assets.path().string();
  RestartEngine(o);
  // Only names made of "stage" and a number count, so MainScene and stageX drop out. The gap
  // between 3 and 12 is kept, not renumbered.
  EXPECT_EQ(StageList::Numbers(), (std::vector<int>{1, 2, 3, 12}));
  EXPECT_EQ(StageList::Last(), 12);
  EXPECT_EQ(StageList::Name(1), "Stage 1");
  EXPECT_EQ(StageList::Name(2), "Two Vases");
  // The two escaped bytes are the middle dot in UTF-8.
  EXPECT_EQ(StageList::Title(2), "Stage 2 \xC2\xB7 Two Vases");
  // Without a name of its own the stage number is not repeated: "Stage 1", not "Stage 1 · Stage
  // 1".
  EXPECT_EQ(StageList::Title(1), "Stage 1");
  // Has to come before the first request for stage 3. Stage 1 has no info file at all and that is
  // no error, while stage 3 has a file without a "name" key, which is logged when it is read.
  EXPECT_EQ(log->errorLines().size(), 0u);
  EXPECT_EQ(StageList::Name(3), "Stage 3");
  ASSERT_EQ(log->errorLines().size(), 1u);
  EXPECT_NE(log->errorLines()[0].find("scenes/stage3.info.json"), std::string::npos) << log->errorLines()[0];
  // Progress follows the build's numbers: after stage 3 the next open stage is 12.
  Prefs::SetInt(Progress::kHighestClearedKey, 3);
  // Stage 12 follows 3 in the build list. Plain arithmetic on the record would give stage 4, which
  // does not exist here.
  EXPECT_EQ(Progress::StateOf(12), Progress::StageState::Open);
  EXPECT_EQ(Progress::ContinueStage(), 12);
}

// Sounds asked for in a play, and the vibration of a break.
class SoundTest : public GameFixture {
protected:
  std::vector<std::string> Asked() { return AudioSystem::Get().requestedNames(); }
  // Returns int so that counts compare with literals and subtract without mixing signed and
  // unsigned.
  static int CountOf(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
  }
};

TEST_F(SoundTest, AWinAndALossAskForTheirEffectsWithNoAudioDevice) {
  StartGame();
  ASSERT_TRUE(WaitStage(1));
  EXPECT_EQ(AudioSystem::Get().driver(), "dummy") << "headless runs use no sound card";
  // Drops whatever the start itself asked for, so front() below is the first sound of the play.
  AudioSystem::Get().ClearRequests();
  ASSERT_EQ(Play(1), GameManager::State::Win);
  Step(2);
  std::vector<std::string> win = Asked();
  EXPECT_GE(CountOf(win, "draw"), 2) << "the stroke ticks as it is drawn";
  EXPECT_EQ(CountOf(win, "win"), 1);
  // Counts cannot be negative, so a sum of zero means neither sound was asked for.
  EXPECT_EQ(CountOf(win, "break") + CountOf(win, "lose"), 0);
  EXPECT_EQ(win.front(), "draw");
  EXPECT_EQ(win.back(), "win");

  // The vibration count is not reset between plays, so the test compares a difference with this
  // starting value.
  const int pulses = Handheld::vibrateCount();
  Changer()->OnRestartStage();
  ASSERT_TRUE(WaitStage(1));
  AudioSystem::Get().ClearRequests();
  ASSERT_EQ(Play(1, true), GameManager::State::Lose);
  Step(2);
  // The loss sound is delayed: not yet asked for 2 frames after the loss, asked for exactly once
  // by frame 32.
  EXPECT_EQ(CountOf(Asked(), "lose"), 0) << "the crash rings alone first";
  Step(30);
  std::vector<std::string> loss = Asked();
  EXPECT_GE(CountOf(loss, "break"), 1);
  EXPECT_EQ(CountOf(loss, "lose"), 1);
  EXPECT_EQ(CountOf(loss, "win"), 0);
  // The break comes before the loss it causes.
  EXPECT_LT(std::find(loss.begin(), loss.end(), "break"), std::find(loss.begin(), loss.end(), "lose"));
  EXPECT_GE(Handheld::vibrateCount() - pulses, 1) << "a break vibrates";
  // One pulse per break sound. The winning play before had no breaks, so it adds nothing to either
  // side.
  EXPECT_EQ(FindObjectOfType<BreakHaptics>()->pulses(), CountOf(loss, "break"));

  // Restart at once after the break: the loss's notes do not sound over the new try.
  Changer()->OnRestartStage();
  ASSERT_TRUE(WaitStage(1));
  ASSERT_EQ(Play(1, true), GameManager::State::Lose);
  // Cleared after the loss is decided but before its delayed sound is due, so a "lose" found later
  // could only come from a request that outlived the restart.
  AudioSystem::Get().ClearRequests();
  Changer()->OnRestartStage();
  ASSERT_TRUE(WaitStage(1));
  // 40 frames is longer than the 32 within which the first loss was heard, so a sound still
  // pending would have shown up.
  Step(40);
  EXPECT_EQ(CountOf(Asked(), "lose"), 0);
}

TEST_F(SoundTest, MuteButtonSilencesAndIsKeptAcrossARestart) {
  StartGame();
  ASSERT_TRUE(WaitStage(1));
  Settle();
  Ref<SoundToggle> toggle = FindObjectOfType<SoundToggle>();
  ASSERT_TRUE(toggle.isAlive());
  AudioSystem::Get().ClearRequests();
  Click(toggle->gameObject());
  // The game's own switch and the audio system's flag are separate values and must change
  // together.
  EXPECT_TRUE(GameSound::Muted());
  EXPECT_TRUE(AudioSystem::Get().muted());
  EXPECT_EQ(toggle->Label->text(), "Sound off");
  // Asked for (a button press) but not played.
  ASSERT_FALSE(AudioSystem::Get().requests().empty());
  EXPECT_EQ(AudioSystem::Get().requests().back().clip, "button");
  // Muting does not suppress requests, it marks them as not played. That is why the other tests
  // can count requests without a sound device.
  EXPECT_FALSE(AudioSystem::Get().requests().back().played);

  RestartEngine();
  StartGame();
  ASSERT_TRUE(WaitStage(1));
  EXPECT_TRUE(AudioSystem::Get().muted()) << "the switch is kept in the stored preferences";
  // Looked up afresh, because the Ref from before the restart belongs to the old scene. The label
  // must follow the stored value without a click.
  EXPECT_EQ(FindObjectOfType<SoundToggle>()->Label->text(), "Sound off");
}

TEST(SoundBank, EffectsAreMadeAtLoadTimeAudibleAndTheSameEveryTime) {
  // Two banks built separately, so the sample comparison below catches any randomness or state
  // carried from one build to the next.
  auto a = sound_bank::Make(), b = sound_bank::Make();
  for (const char* name : {"draw", "break", "win", "lose", "button", "star1", "star2", "star3"}) {
    // Must stop the test on a missing name: operator[] would insert an empty entry and the next
    // line would dereference it.
    ASSERT_TRUE(a.count(name)) << name;
    const auto& s = a[name]->samples();
    EXPECT_GT(a[name]->seconds(), 0.02f) << name;
    EXPECT_LT(a[name]->seconds(), 1.5f) << name;
    float peak = 0;
    for (float x : s) peak = std::max(peak, std::fabs(x));
    EXPECT_GT(peak, 0.05f) << name << " is audible";
    EXPECT_LE(peak, 1.0f) << name << " does not clip";
    // Exact equality of the floats, with no tolerance.
    EXPECT_EQ(s, b[name]->samples()) << name;
  }
}

TEST(SoundBank, AtTheirVolumesTheWinIsLoudestAndABreakWithTheLossDoesNotClip) {
  auto bank = sound_bank::Make();
  // The loudest 50 ms (RMS) and the peak of each effect at the volume it is played at.
  auto measure = [&](const std::string& name, float* peak) {
    const std::vector<float>& s = bank[name]->samples();
    const float v = sound_bank::Volume(name);
    // A twentieth of a second. The window moves on by a quarter of its length, so a rate of 40000
    // would give 2000 samples and steps of 500.
    const size_t w = sound_bank::kSampleRate / 20;
    float loudest = 0;
    *peak = 0;
    for (size_t i = 0; i < s.size(); i += w / 4) {
      double sum = 0;
      for (size_t j = i; j < std::min(s.size(), i + w); ++j) sum += double(s[j]) * s[j];
      // Divides by the full window even when fewer samples remain, so a short tail or a very short
      // effect is not rated louder than it is.
      loudest = std::max(loudest, float(std::sqrt(sum / double(w))) * v);
    }
    for (float x : s) *peak = std::max(*peak, std::fabs(x) * v);
    return loudest;
  };
  float winPeak = 0;
  const float win = measure("win", &winPeak);
  for (const char* name : {"draw", "break", "lose", "button", "star1", "star2", "star3"}) {
    float peak = 0;
    // The call also fills peak, so it must stay ahead of the check on the next line.
    EXPECT_LE(measure(name, &peak), win) << name << " is louder than the win";
    EXPECT_GT(peak, 0.05f) << name << " is audible";
  }
  // The loss is asked for in the frame of its break: even at once the two stay below full scale.
  float breakPeak = 0, losePeak = 0;
  measure("break", &breakPeak);
  measure("lose", &losePeak);
  // The peak of a mix cannot exceed the sum of the peaks, whatever the offset between the sounds:
  // 0.5 and 0.4 give at most 0.9.
  EXPECT_LT(breakPeak + losePeak, 1.0f);
}

} // namespace

namespace {

// What the player sees: the stage's title, the first stage's hint, the banner and the fireworks.
class Payoff : public GameFixture {
protected:
  GameObject& NextButton() { return FindObjectOfType<ShowNextStage>()->ButtonNextStage->gameObject(); }
  // "Stage N · Name", the name as the stage's info file gives it (the bundled stages have one).
  static std::string TitleFromInfoFile(int stage) {
    const std::string rel = "scenes/stage" + std::to_string(stage) + ".info.json";
    std::ifstream in(Assets::PathOf(rel));
    EXPECT_TRUE(in.good()) << rel;
    // With the last argument false, bad JSON gives a discarded value instead of an exception, and
    // is_object() is then false.
    const nlohmann::json info = nlohmann::json::parse(in, nullptr, false);
    EXPECT_TRUE(info.is_object() && info.contains("name") && info["name"].is_string()) << rel;
    // The check is repeated because EXPECT does not leave the function, and ASSERT cannot be used
    // in one that returns a value.
    if (!info.is_object() || !info.contains("name") || !info["name"].is_string()) return "";
    return "Stage " + std::to_string(stage) + " \xC2\xB7 " + info["name"].get<std::string>();
  }
};

TEST_F(Payoff, HintTitleBannerAndFireworksFollowThePlay) {
  StartGame();
  ASSERT_TRUE(WaitStage(1));
  Step(1);
  // These Refs are used again after stage 2 has loaded, so the objects must survive a stage
  // change.
  Ref<FirstStageHint> hint = FindObjectOfType<FirstStageHint>();
  Ref<StageTitle> title = FindObjectOfType<StageTitle>();
  Ref<ClearBanner> banner = FindObjectOfType<ClearBanner>();
  ASSERT_TRUE(hint.isAlive() && title.isAlive() && banner.isAlive());
  EXPECT_EQ(title->Label->text(), TitleFromInfoFile(1));
  EXPECT_TRUE(hint->Target->activeSelf()) << "the first stage explains itself";
  EXPECT_FALSE(banner->Target->activeSelf());
  // The first point of the stroke takes the hint away.
  Settle();
  Ref<Camera> cam(Camera::main());
  // The press is given in screen pixels, so the world point is projected through the camera first.
  ScriptedPointerInput::Get().At(0, {PointerSample::Phase::Down, 0, Vector2(cam->WorldToScreenPoint({-4, 0, 0}))});
  Step(2);
  EXPECT_FALSE(hint->Target->activeSelf());
  // Ends the stroke where it began, after the hint was checked with the pointer still down. The
  // restart then gives Play() a fresh stage.
  ScriptedPointerInput::Get().At(0, {PointerSample::Phase::Up, 0, Vector2(cam->WorldToScreenPoint({-4, 0, 0}))});
  Step(2);
  Changer()->OnRestartStage();
  ASSERT_TRUE(WaitStage(1));
  ASSERT_EQ(Play(1), GameManager::State::Win);
  Step(2);
  EXPECT_TRUE(banner->Target->activeSelf()) << "Stage Clear! on a win";
  EXPECT_EQ(banner->Subtitle->text(), TitleFromInfoFile(1));
  // The fireworks burn in the middle of the view, with shells around them.
  Ref<FireworksShow> show = FindObjectOfType<FireworksShow>();
  ASSERT_TRUE(show->hanabi().isAlive());
  EXPECT_TRUE(show->hanabi()->activeInHierarchy());
  const Vector3 at = cam->WorldToScreenPoint(show->hanabi()->transform().position());
  // Within 2% of the screen size: on a screen 1000 wide, between 480 and 520.
  EXPECT_NEAR(at.x, Screen::width() * 0.5f, Screen::width() * 0.02f);
  EXPECT_NEAR(at.y, Screen::height() * 0.5f, Screen::height() * 0.02f);
  EXPECT_EQ(show->shells().size(), 4u);
  Step(40);
  int sparks = show->hanabi()->GetComponent<ParticleSystem>()->particleCount();
  for (auto& s : show->shells()) sparks += s->particleCount();
  // Sums the centre burst and its four shells after 40 more frames, which give them time to emit.
  EXPECT_GT(sparks, 400);
  // On the next stage: no banner, no hint (stage 2), no shells, the new title.
  Click(NextButton());
  ASSERT_TRUE(WaitStage(2));
  Step(1);
  EXPECT_FALSE(banner->Target->activeSelf());
  EXPECT_FALSE(hint->Target->activeSelf());
  EXPECT_TRUE(show->shells().empty());
  EXPECT_EQ(title->Label->text(), TitleFromInfoFile(2));
}

} // namespace
