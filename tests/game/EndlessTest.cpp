// The Endless track in the game: the stage of the day's rule, the pack file and its faults, a
// pack stage played like a hand-made one (its own stars, Next through the pack, Restart), its
// progress beside the hand-made one across a restart, and the select's track row on every screen.
#include "game/Endless.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/WindowRun.hpp"
#include "engine/core/Errors.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Screen.hpp"
#include "engine/ui/DeviceProfiles.hpp"
#include "engine/ui/Text.hpp"
#include "app/Autoplay.hpp"
#include "game/Banner.hpp"
#include "game/HintButton.hpp"
#include "game/Replays.hpp"
#include "game/StageList.hpp"
#include "game/StageResult.hpp"
#include "game/StageSelect.hpp"
#include "game/Stars.hpp"
#include "game/UiBuild.hpp"
#include "tests/common/ScratchAssets.hpp"
#include "tests/game/FinishSupport.hpp"

using namespace eng;

namespace {

TEST(EndlessDay, EachDateMapsOntoOneStageOfThePackCountedFromTheEpoch) {
  struct Case {
    endless::Date date;
    int count;
    int64_t days;
    int stage;
  };
  const Case cases[] = {
      {{2027, 1, 1}, 200, 0, 1},       // the epoch: the first stage
      {{2027, 1, 2}, 200, 1, 2},       // one a day in the pack's order
      {{2027, 3, 1}, 200, 59, 60},     // 2027 is no leap year
      {{2027, 7, 20}, 200, 200, 1},    // past the last stage, the first again
      {{2028, 3, 1}, 200, 425, 26},    // 29 February 2028 counted
      {{2026, 12, 31}, 200, -1, 200},  // the day before the epoch: the last stage
      {{2026, 1, 1}, 7, -365, 7},      // before the epoch, counted back
      {{2100, 3, 1}, 3, 26722, 2},     // 2100 is no leap year
      {{2027, 1, 5}, 1, 4, 1},         // a pack of one
      {{2027, 1, 5}, 0, 4, 0},         // no pack: no stage
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.date.year) + "-" + std::to_string(c.date.month) + "-" +
                             std::to_string(c.date.day) + " in " + std::to_string(c.count);
    EXPECT_EQ(endless::DaysFromEpoch(c.date), c.days) << what;
    EXPECT_EQ(endless::StageOfDay(c.date, c.count), c.stage) << what;
  }
  // Today is a real date, and its stage one of the pack's.
  const endless::Date today = endless::Today();
  EXPECT_GE(today.month, 1);
  EXPECT_LE(today.month, 12);
  const int stage = endless::StageOfDay(today, 200);
  EXPECT_GE(stage, 1);
  EXPECT_LE(stage, 200);
}

TEST(EndlessPackFile, ABrokenPackIsRefusedNamingTheField) {
  struct Case {
    const char* text;
    const char* names; // a part of the message
  };
  const Case cases[] = {
      {R"([1, 2])", "expected an object"},
      {R"({"count": 0, "stages": []})", "\"version\""},
      {R"({"version": 2, "count": 0, "stages": []})", "\"version\" 2"},
      {R"({"version": 1, "stages": []})", "\"count\""},
      {R"({"version": 1, "count": 2, "stages": [{"scene": "endless1"}]})", "\"count\" is 2 but \"stages\" has 1"},
      {R"({"version": 1, "count": 1, "stages": {"scene": "endless1"}})", "\"stages\" is missing or not a list"},
      {R"({"version": 1, "count": 1, "stages": [{"scene": "endless2"}]})", "stage 1: \"scene\" must be \"endless1\""},
      {R"({"version": 1, "count": 1, "stages": [{"scene": "endless1", "name": 5}]})", "stage 1: \"name\""},
      {R"({"version": 1, "count": 1, "stages": [{"scene": "endless1", "difficulty": "hard"}]})", "\"difficulty\""},
      {R"({"version": 1, "count": 1, "stages": [{"scene": "endless1", "elements": ["gate", 3]}]})", "an element"},
  };
  for (const Case& c : cases) {
    try {
      endless::ParsePack(Json::parse(c.text), "endless/pack.json");
      ADD_FAILURE() << c.text << " was read";
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find("endless/pack.json: "), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << e.what();
    }
  }
  const endless::Pack p = endless::ParsePack(
      Json::parse(R"({"version": 1, "seed": 9, "count": 2, "stages": [{"scene": "endless1", "name": "A",
                     "difficulty": 4, "elements": ["walker", "gate"]}, {"scene": "endless2"}]})"),
      "endless/pack.json");
  EXPECT_EQ(p.seed, 9);
  ASSERT_EQ(p.stages.size(), 2u);
  EXPECT_EQ(p.stages[0].name, "A");
  EXPECT_EQ(p.stages[0].difficulty, 4);
  EXPECT_EQ(p.stages[0].elements, (std::vector<std::string>{"walker", "gate"}));
  EXPECT_EQ(p.stages[1].scene, "endless2");
}

// The real game on a copy of its assets with a pack of copies of hand-made stages: pack stage N
// is hand-made stage Sources()[N - 1], its info file with a shortest win of 5 and no margin (so
// stage 1's solution, 6 long, earns two stars there; hand-made stage 1's info is stripped of a
// rated shortest win, so the same wall earns three on it).
class EndlessPlay : public GameFixture {
protected:
  virtual std::vector<int> Sources() { return {1, 2, 3}; }
  testing_support::EngineOptions Options() override {
    if (!made_) {
      assets_.SetInfo(1);
      if (!Sources().empty()) assets_.AddPack(Sources(), {{"shortestWin", 5}, {"starMargin", 0}});
      made_ = true;
    }
    testing_support::EngineOptions o;
    o.assetsDir = assets_.dir();
    return o;
  }
  bool WaitScene(const std::string& scene) {
    return RunUntil(
        [&] {
          Ref<StageChanger> c = Changer();
          return c && Manager() && !c->isLoading() && c->loadedStage().name() == scene &&
                 State() == GameManager::State::Init && c->loadCount() > 0;
        },
        600);
  }
  Ref<StageSelect> Select() { return FindObjectOfType<StageSelect>(); }
  // Frames from asking for a stage to its being in place.
  int FramesToOpen(int stage, track::Id t) {
    const int loads = Changer()->loadCount();
    Changer()->OpenStage(stage, t);
    int frames = 0;
    for (; Changer()->loadCount() == loads && frames < 600; ++frames) Step(1);
    return frames;
  }
  GameObject& NextButton() { return FindObjectOfType<ShowNextStage>()->ButtonNextStage->gameObject(); }
  const StageSelect::Tile* TileOf(int stage) {
    for (const auto& t : Select()->tiles())
      if (t.stage == stage) return &t;
    return nullptr;
  }
  testing_support::ScratchAssets assets_;
  bool made_ = false;
};

TEST_F(EndlessPlay, APackStageIsWonWithItsOwnStarsAndNextGoesThroughThePack) {
  StartGame();
  ASSERT_TRUE(WaitStage(1));
  Ref<StageSelect> select = Select();
  Click(select->OpenButton->gameObject());
  ASSERT_TRUE(select->isOpen());
  ASSERT_TRUE(select->trackButton()) << "a pack gives the select its track row";
  EXPECT_EQ(select->showing(), track::Id::Stages);
  Click(select->trackButton()->gameObject());
  ASSERT_EQ(select->showing(), track::Id::Endless);
  ASSERT_EQ(select->tiles().size(), 3u);
  EXPECT_EQ(select->tiles()[0].state, Progress::StageState::Open);
  EXPECT_EQ(select->tiles()[0].track, track::Id::Endless);
  EXPECT_FALSE(select->currentMark()) << "the stage being played is on the other track";
  Click(select->tiles()[0].button->gameObject());
  ASSERT_TRUE(WaitScene("endless1"));
  EXPECT_FALSE(select->isOpen());
  EXPECT_EQ(Changer()->track(), track::Id::Endless);
  EXPECT_EQ(FindObjectOfType<StageTitle>()->Label->text(), "Endless 1 \xC2\xB7 Copy 1 of First Wall");

  // Stage 1's solution: a win like the hand-made stage's, its stars from the pack's info file.
  ASSERT_EQ(Play(1), GameManager::State::Win);
  Step(150);
  EXPECT_EQ(FindObjectOfType<ClearStars>()->earned(), 2);
  EXPECT_EQ(FindObjectOfType<ClearStars>()->lit(), 2);
  EXPECT_TRUE(log->Contains("Stars: 2 for a wall of 6"));
  bool named = false;
  for (const Ref<Text>& t : FindObjectOfType<ClearBanner>()->Target->GetComponentsInChildren<Text>())
    named |= t->text() == "Endless 1 \xC2\xB7 Copy 1 of First Wall";
  EXPECT_TRUE(named) << "the banner names the pack's stage";
  EXPECT_TRUE(endless::Cleared(1));
  EXPECT_EQ(endless::BestStars(1), 2);
  EXPECT_EQ(Progress::HighestCleared(), 0) << "the hand-made stages' record is apart";
  EXPECT_EQ(Progress::BestStars(1), 0);
  EXPECT_FALSE(Replays::Find()->lastOf(1)) << "a pack stage's play is no record of hand-made stage 1";

  // Restart: the same pack stage again.
  Changer()->OnRestartStage();
  ASSERT_TRUE(WaitScene("endless1"));
  // Next, from the button: the pack's next stages, then the end of the track.
  ASSERT_EQ(Play(1), GameManager::State::Win);
  Step(30);
  Click(NextButton());
  ASSERT_TRUE(WaitScene("endless2"));
  EXPECT_EQ(FindObjectOfType<StageTitle>()->Label->text(), "Endless 2 \xC2\xB7 Copy 2 of " + StageList::Name(2));
  ASSERT_EQ(Play(2), GameManager::State::Win);
  Step(30);
  Click(NextButton());
  ASSERT_TRUE(WaitScene("endless3"));
  ASSERT_EQ(Play(3), GameManager::State::Win);
  Step(30);
  Changer()->OnNextStage();
  Step(30);
  EXPECT_TRUE(log->Contains("endless4 is not in the build: the stage stays as it is"));
  EXPECT_EQ(Changer()->loadedStage().name(), "endless3");
  EXPECT_TRUE(endless::Cleared(2) && endless::Cleared(3));
  EXPECT_EQ(Progress::HighestCleared(), 0);
  EXPECT_EQ(log->errorLines().size(), 0u) << log->errorLines()[0];

  // Back on the hand-made track, the same wall earns stage 1's own stars.
  Changer()->OpenStage(1);
  ASSERT_TRUE(WaitStage(1));
  ASSERT_EQ(Play(1), GameManager::State::Win);
  Step(1);
  EXPECT_EQ(Progress::BestStars(1), 3);
  EXPECT_EQ(endless::BestStars(1), 2);
}

TEST_F(EndlessPlay, TheTracksProgressIsKeptAcrossARestartBesideAnOldProgressFile) {
  // The file an earlier version wrote: the hand-made record and stars, nothing of the pack.
  std::filesystem::create_directories(std::filesystem::path(Prefs::filePath()).parent_path());
  {
    std::ofstream old(Prefs::filePath());
    old << R"({
 "progress.highestCleared": {"t": "i", "v": 2},
 "progress.stars.1": {"t": "i", "v": 3}
})";
  }
  Prefs::Reload();
  StartGame();
  ASSERT_TRUE(WaitStage(3)) << "the old record holds";
  const int today = endless::StageOfToday();
  ASSERT_GE(today, 1);
  ASSERT_LE(today, 3);
  for (int n = 1; n <= 3; ++n) {
    EXPECT_FALSE(endless::Cleared(n)) << n;
    EXPECT_EQ(endless::StateOf(n), n == 1 || n == today ? Progress::StageState::Open : Progress::StageState::Locked)
        << n;
  }
  // A locked pack stage is not opened; the first is.
  for (int n = 2; n <= 3; ++n)
    if (n != today) {
      Select()->Choose(n, track::Id::Endless);
      Step(2);
      EXPECT_FALSE(Changer()->isLoading()) << n << " is locked";
      EXPECT_EQ(Changer()->track(), track::Id::Stages);
    }
  // The first pack stage opened is in place as soon as a hand-made one: a shipped file, loaded
  // like one.
  const int hand = FramesToOpen(2, track::Id::Stages);
  EXPECT_EQ(FramesToOpen(1, track::Id::Endless), hand);
  ASSERT_TRUE(WaitScene("endless1"));
  ASSERT_EQ(Play(1), GameManager::State::Win);
  Step(1);

  RestartEngine(Options());
  EXPECT_TRUE(endless::Cleared(1));
  EXPECT_EQ(endless::BestStars(1), 2);
  EXPECT_EQ(endless::StateOf(2), Progress::StageState::Open) << "the stage after a cleared one";
  EXPECT_EQ(endless::FirstUncleared(), 2);
  EXPECT_EQ(Progress::HighestCleared(), 2);
  EXPECT_EQ(Progress::BestStars(1), 3);
  StartGame();
  ASSERT_TRUE(WaitStage(3)) << "a start continues the hand-made stages";
  Select()->Open();
  Select()->Show(track::Id::Endless);
  Step(1);
  ASSERT_TRUE(TileOf(1));
  EXPECT_EQ(TileOf(1)->state, Progress::StageState::Cleared);
  EXPECT_EQ(TileOf(1)->stars, 2);
  EXPECT_EQ(TileOf(2)->state, Progress::StageState::Open);
  EXPECT_EQ(log->errorLines().size(), 0u) << log->errorLines()[0];
}

TEST_F(EndlessPlay, TodayPlaysTheStageOfTheDayFromTheSelect) {
  StartGame();
  ASSERT_TRUE(WaitStage(1));
  Click(Select()->OpenButton->gameObject());
  ASSERT_TRUE(Select()->todayButton()) << "today's stage is reachable from the hand-made track's view";
  Click(Select()->todayButton()->gameObject());
  ASSERT_TRUE(WaitScene("endless" + std::to_string(endless::StageOfToday())));
  // The select opens on the track being played, today's stage ringed.
  Select()->Open();
  Step(1);
  EXPECT_EQ(Select()->showing(), track::Id::Endless);
  EXPECT_TRUE(Select()->currentMark());
  EXPECT_EQ(TileOf(endless::StageOfToday())->state, Progress::StageState::Open);
}

class EndlessHint : public EndlessPlay {
protected:
  std::vector<int> Sources() override { return {3, 1}; } // pack stage 1 is a copy of stage 3
};

TEST_F(EndlessHint, LossesAndTheHintsStrokeAreThePackStagesOwn) {
  StartGame();
  ASSERT_TRUE(WaitStage(1));
  Ref<HintButton> hint = FindObjectOfType<HintButton>();
  auto lose = [&](const std::string& scene, int solutionOf) {
    ASSERT_EQ(Play(solutionOf, true), GameManager::State::Lose);
    Changer()->OnRestartStage();
    ASSERT_TRUE(WaitScene(scene));
    Settle();
  };
  // Two losses on hand-made stage 1 and one on pack stage 1: not stuck on either.
  lose("stage1", 1);
  lose("stage1", 1);
  ASSERT_TRUE(hint->offered());
  Changer()->OpenStage(1, track::Id::Endless);
  ASSERT_TRUE(WaitScene("endless1"));
  Settle();
  EXPECT_FALSE(hint->offered()) << "the losses were on the other track's stage 1";
  lose("endless1", 3);
  EXPECT_FALSE(hint->offered());
  lose("endless1", 3);
  ASSERT_TRUE(hint->offered());
  // The stroke shown is the pack stage's stored solution (stage 3's), not stage 1's.
  std::vector<Vector3> want;
  for (auto& p : app::LoadSolution(3)) want.emplace_back(p[0], p[1], p[2]);
  EXPECT_EQ(HintButton::Solution(1), want);
  Click(*hint->Button->gameObjectRef());
  Click(*hint->Button->gameObjectRef());
  ASSERT_GE(hint->pathDots(), 2);
  EXPECT_EQ(hint->dotsShown(), hint->pathDots());
}

class NoPack : public EndlessPlay {
protected:
  std::vector<int> Sources() override { return {}; }
};

TEST_F(NoPack, WithoutAPackOrWithABrokenOneThereIsNoTrackAndTheGameGoesOn) {
  StartGame();
  ASSERT_TRUE(WaitStage(1));
  Select()->Open();
  Step(1);
  EXPECT_FALSE(Select()->trackButton());
  EXPECT_FALSE(Select()->todayButton());
  Select()->Show(track::Id::Endless);
  EXPECT_EQ(Select()->showing(), track::Id::Stages);
  EXPECT_EQ(Select()->tiles().size(), StageList::Numbers().size());
  EXPECT_EQ(endless::Count(), 0);
  EXPECT_EQ(log->errorLines().size(), 0u) << "no pack is no fault";
  Select()->Close();

  // A broken pack file: reported, naming the file and the field; still no track.
  assets_.Write("endless/pack.json", R"({"version": 1, "count": 3, "stages": []})");
  Select()->Open();
  Step(1);
  EXPECT_FALSE(Select()->trackButton());
  ASSERT_FALSE(log->errorLines().empty());
  EXPECT_NE(log->errorLines()[0].find("endless/pack.json: \"count\" is 3"), std::string::npos) << log->errorLines()[0];
  Select()->Close();

  // A pack whose second scene file is broken: that stage is left out, named, and the first plays.
  assets_.AddPack({1, 2});
  assets_.Write("endless/endless2.json", R"({"objects": 5})");
  Changer()->OpenStage(1, track::Id::Endless);
  ASSERT_TRUE(WaitScene("endless1"));
  ASSERT_EQ(Play(1), GameManager::State::Win);
  Step(2);
  Changer()->OnNextStage();
  Step(30);
  ASSERT_FALSE(log->errorLines().empty());
  EXPECT_EQ(log->errorLines().back(), "endless/endless2.json: expected {\"objects\": [...]}; endless2 is left out");
  EXPECT_EQ(Changer()->loadedStage().name(), "endless1");
}

// The select's track row on every screen shape: inside the safe area, its labels whole, clear
// of the tiles and the title; the Endless pages a page at a time.
struct Shape {
  const char* name;
  const char* profile; // "" for a plain window
  int width, height;
};

class EndlessLayout : public EndlessPlay, public testing::WithParamInterface<Shape> {
protected:
  std::vector<int> Sources() override {
    std::vector<int> s;
    for (int i = 0; i < 25; ++i) s.push_back(1 + i % 3);
    return s;
  }
  void TearDown() override {
    Screen::SetSafeArea({0, 0, 0, 0});
    EndlessPlay::TearDown();
  }
  static bool Inside(const Rect& in, const Rect& out) {
    return in.x >= out.x - 0.5f && in.y >= out.y - 0.5f && in.x + in.width <= out.x + out.width + 0.5f &&
           in.y + in.height <= out.y + out.height + 0.5f;
  }
  static bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  }
  void ExpectLaidOut(const std::string& when, size_t buttons) {
    const std::string what = std::string(GetParam().name) + ", " + when;
    std::vector<Ref<Button>> row;
    for (const Ref<Button>& b : {Select()->trackButton(), Select()->todayButton(), Select()->previousPageButton(),
                                 Select()->nextPageButton()})
      if (b) row.push_back(b);
    ASSERT_EQ(row.size(), buttons) << what;
    const Rect title = ui_build::ScreenRect(dynamic_cast<RectTransform&>(Named("Title").transform()));
    for (size_t i = 0; i < row.size(); ++i) {
      const Rect r = ui_build::ScreenRect(dynamic_cast<RectTransform&>(row[i]->transform()));
      EXPECT_TRUE(Inside(r, Screen::safeArea())) << what << ": " << row[i]->gameObject().name();
      EXPECT_GE(r.height, 30.0f) << what << ": " << row[i]->gameObject().name() << " too small to press";
      EXPECT_FALSE(Overlap(r, title)) << what;
      for (size_t k = 0; k < i; ++k)
        EXPECT_FALSE(Overlap(r, ui_build::ScreenRect(dynamic_cast<RectTransform&>(row[k]->transform())))) << what;
      for (const StageSelect::Tile& t : Select()->tiles())
        EXPECT_FALSE(Overlap(r, ui_build::ScreenRect(dynamic_cast<RectTransform&>(t.button->transform()))))
            << what << ": " << row[i]->gameObject().name() << " over tile " << t.stage;
      for (const Ref<Text>& label : row[i]->gameObject().GetComponentsInChildren<Text>()) {
        const Vector2 need = label->preferredSize();
        EXPECT_LE(need.x, label->rectTransform().rect().width + 0.5f) << what << ": '" << label->text() << "'";
        EXPECT_LE(need.y, label->rectTransform().rect().height + 0.5f) << what << ": '" << label->text() << "'";
      }
    }
    for (const StageSelect::Tile& t : Select()->tiles()) {
      const Rect r = ui_build::ScreenRect(dynamic_cast<RectTransform&>(t.button->transform()));
      EXPECT_TRUE(Inside(r, Screen::safeArea())) << what << ": tile " << t.stage;
      EXPECT_FALSE(Overlap(r, title)) << what << ": tile " << t.stage;
    }
  }
};

TEST_P(EndlessLayout, TheTrackRowFitsTheScreenBesideTheTilesOnBothTracksAndEveryPage) {
  const Shape& s = GetParam();
  Screen::SetSize(s.width, s.height);
  if (*s.profile) Screen::SetSafeArea(app::ProfileSafeArea(*DeviceProfiles::Find(s.profile), s.width, s.height));
  StartGame();
  ASSERT_TRUE(WaitStage(1));
  Select()->Open();
  Step(2);
  ExpectLaidOut("the hand-made stages", 2);
  Click(Select()->trackButton()->gameObject());
  ASSERT_EQ(Select()->showing(), track::Id::Endless);
  ASSERT_EQ(Select()->tiles().size(), static_cast<size_t>(StageSelect::EndlessPage));
  EXPECT_EQ(Select()->tiles().front().stage, 1);
  ExpectLaidOut("the first page", 4);
  EXPECT_FALSE(Select()->previousPageButton()->interactable());
  Click(Select()->nextPageButton()->gameObject());
  EXPECT_EQ(Select()->page(), 1);
  ASSERT_EQ(Select()->tiles().size(), 5u);
  EXPECT_EQ(Select()->tiles().front().stage, 21);
  EXPECT_FALSE(Select()->nextPageButton()->interactable()) << "the last page";
  ExpectLaidOut("the last page", 4);
  Click(Select()->previousPageButton()->gameObject());
  EXPECT_EQ(Select()->page(), 0);
  // The screen turned while the select is open: the page and its row laid out again for it.
  Screen::SetSize(s.height, s.width);
  if (*s.profile) Screen::SetSafeArea(app::ProfileSafeArea(*DeviceProfiles::Find(s.profile), s.height, s.width));
  Step(3);
  EXPECT_EQ(log->errorLines().size(), 0u) << log->errorLines()[0];
  ExpectLaidOut("the first page, turned", 4);
  Click(Select()->trackButton()->gameObject());
  EXPECT_EQ(Select()->showing(), track::Id::Stages);
}

INSTANTIATE_TEST_SUITE_P(Screens, EndlessLayout,
                         testing::Values(Shape{"phonePortrait", "phone-portrait", 1080, 2340},
                                         Shape{"phoneLandscape", "phone-landscape", 2340, 1080},
                                         Shape{"plain", "plain", 1080, 1920}, Shape{"window", "", 540, 960},
                                         Shape{"wideWindow", "", 900, 415}, Shape{"tv", "", 1280, 720}),
                         [](const testing::TestParamInfo<Shape>& i) { return std::string(i.param.name); });

} // namespace
