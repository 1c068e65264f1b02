// Every device profile keeps the buttons inside the safe area; the camera shows the whole board
// inside the safe area at portrait, landscape and tablet proportions.
#include "engine/core/Screen.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Assets.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Registry.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/DeviceProfiles.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/RectTransformUtility.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"
#include "game/Banner.hpp"
#include "game/BoardCameraFit.hpp"
#include "game/Ending.hpp"
#include "game/Progress.hpp"
#include "game/StageList.hpp"
#include "game/StageResult.hpp"
#include "game/StageSelect.hpp"
#include "tests/game/finish/FinishSupport.hpp"

using namespace eng;

namespace {

// Runs its tests once per device profile name. The tests apply the profile themselves, before
// StartGame, so the game is laid out for that screen from its first frame. LongNames builds on
// this class for its own set-up.
class Profiles : public GameFixture, public testing::WithParamInterface<const char*> {
protected:
  // The safe area belongs to Screen and not to the fixture object, so a profile's insets are
  // cleared here before the base class takes the game down.
  void TearDown() override {
    Screen::SetSafeArea({0, 0, 0, 0});
    GameFixture::TearDown();
  }
  // Every active button's screen rectangle lies inside the safe area; returns how many were checked.
  int ExpectButtonsInside(const std::string& when) {
    // Read at each call, so the profile must already be applied when this helper runs.
    const Rect safe = Screen::safeArea();
    int n = 0;
    for (const Ref<Button>& b : FindObjectsOfType<Button>()) {
      auto* rt = dynamic_cast<RectTransform*>(&b->transform());
      // A button whose transform is no RectTransform has no corners to test; it is skipped and
      // left out of the count.
      if (!rt) continue;
      Vector3 c[4];
      rt->GetWorldCorners(c);
      for (const Vector3& w : c) {
        const Vector3 s = RectTransformUtility::WorldToScreenPoint(nullptr, w);
        // Half a pixel of slack on each side absorbs rounding: with a safe area from x = 90 to
        // 2250, a corner at 89.6 passes and one at 89.4 fails.
        EXPECT_TRUE(s.x >= safe.x - 0.5f && s.x <= safe.x + safe.width + 0.5f && s.y >= safe.y - 0.5f &&
                    s.y <= safe.y + safe.height + 0.5f)
            << GetParam() << ", " << when << ": " << b->gameObject().name() << " corner (" << s.x << ", " << s.y
            << ") outside the safe area (" << safe.x << ", " << safe.y << ", " << safe.width << ", " << safe.height
            << ")";
      }
      // The callers compare this count with a minimum, since a screen with no buttons found would
      // otherwise pass without testing a corner.
      ++n;
    }
    return n;
  }
};

// Walks one game through the main screen, the won stage, the stage select and the ending, testing
// the buttons at each stop. The two frames after each change give the layout time to follow before
// the corners are read.
TEST_P(Profiles, EveryButtonIsInsideTheSafeArea) {
  ASSERT_TRUE(DeviceProfiles::Apply(GetParam()));
  StartGame();
  ASSERT_TRUE(WaitStage(1));
  Step(2);
  EXPECT_GE(ExpectButtonsInside("main screen"), 3); // Restart, Stages, Sound
  ASSERT_EQ(Play(1), GameManager::State::Win);
  Step(2);
  EXPECT_GE(ExpectButtonsInside("stage won"), 4); // and Next Stage
  Ref<StageSelect> select = FindObjectOfType<StageSelect>();
  select->Open();
  Step(2);
  // One button per stage and at least one more: with 30 stages the count must reach 31.
  EXPECT_GE(ExpectButtonsInside("stage select"), static_cast<int>(StageList::Numbers().size()) + 1);
  // Closed before the ending opens, so the last check looks at the ending's layout without the
  // stage select over it.
  select->Close();
  FindObjectOfType<Ending>()->Open();
  Step(2);
  ExpectButtonsInside("ending");
}

// A rectangle in screen pixels from a UI element's world corners.
Rect ScreenRect(const RectTransform& rt) {
  Vector3 c[4];
  rt.GetWorldCorners(c);
  // The limits start far beyond any screen and the wrong way round, so the first corner replaces
  // both. Taking the minimum and maximum over all four makes the result independent of the
  // corners' order.
  Vector2 lo(1e30f), hi(-1e30f);
  for (const Vector3& w : c) {
    const Vector2 s(RectTransformUtility::WorldToScreenPoint(nullptr, w));
    lo = glm::min(lo, s);
    hi = glm::max(hi, s);
  }
  return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

// Edges may stick out by half a pixel, the same slack as for the button corners. An outer right
// edge at 2250 accepts an inner one at 2250.5.
bool Inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
         inner.x + inner.width <= outer.x + outer.width + 0.5f &&
         inner.y + inner.height <= outer.y + outer.height + 0.5f;
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap: for spans 0
// to 10 and 10 to 20, 10 < 10 is false.
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Whether the label's text, wrapped at its rectangle's width, fits that rectangle.
bool Fits(Text& t) {
  const Vector2 need = t.preferredSize();
  const Rect r = t.rectTransform().rect();
  // Both sizes are in the label's own units, so no screen scale is needed. The need.x > 0 part
  // makes a label that measures as empty fail instead of fitting trivially.
  return need.x > 0 && need.x <= r.width + 0.5f && need.y <= r.height + 0.5f;
}

// Where a centred label's text is drawn, in screen pixels.
Rect DrawnRect(Text& t) {
  const Rect box = ScreenRect(t.rectTransform());
  // Screen pixels per label unit, on each axis. A label 300 units wide that covers 600 pixels
  // gives k.x = 2, so text 100 units wide is drawn 200 pixels wide and starts 0.5 * (600 - 200) =
  // 200 pixels in from the box's left edge. The label's rectangle must have a width and height
  // above zero for the division.
  const Vector2 k(box.width / t.rectTransform().rect().width, box.height / t.rectTransform().rect().height);
  const Vector2 size = t.preferredSize() * k;
  return Rect(box.x + 0.5f * (box.width - size.x), box.y + 0.5f * (box.height - size.y), size.x, size.y);
}

// Thirty stages (the stages there are, the first ten repeated where fewer) with names of 18
// characters, one a single long word.
class LongNames : public Profiles {
protected:
  // The base class brings the engine up first, because Assets::dir() is asked for the folder to
  // copy. The changes go into the temporary copy, and the engine is then restarted on it so that
  // it reads the new project.
  void SetUp() override {
    Profiles::SetUp();
    namespace fs = std::filesystem;
    fs::copy(eng::Assets::dir(), assets.path(), fs::copy_options::recursive);
    const fs::path scenes = assets.path() / "scenes";
    // The temporary input stream closes at the end of this statement, which leaves the same file
    // free to be rewritten below.
    nlohmann::json project = nlohmann::json::parse(std::ifstream(assets.path() / "project.json"));
    // The scene list is rebuilt from nothing: MainScene first, then stage1 to stage30 in order.
    project["scenes"] = nlohmann::json::array({"MainScene"});
    const char* names[] = {"Wwwwwwwwwwwwwwwwww", "Crossing the River", "MMMMMMMMM MMMMMMMM"};
    for (int n = 1; n <= 30; ++n) {
      project["scenes"].push_back("stage" + std::to_string(n));
      // Maps a stage to one of the first ten: 10 gives 10, 11 gives 1 and 23 gives 3. The source
      // is used just where the stage's own file does not exist, so stages already there keep their
      // boards and solutions.
      const std::string from = std::to_string((n - 1) % 10 + 1), to = std::to_string(n);
      for (const char* part : {".json", ".solution.json"})
        if (!fs::exists(scenes / ("stage" + to + part)))
          fs::copy_file(scenes / ("stage" + from + part), scenes / ("stage" + to + part));
      // Written for all thirty stages, replacing the info of those that exist. The name goes by n
      // % 3, so stage 30 gets the single long word that the title check below expects.
      std::ofstream(scenes / ("stage" + to + ".info.json"))
          << R"({"name": ")" << names[n % 3] << R"(", "idea": "a long name"})";
    }
    // The temporary stream is flushed and closed at the end of the statement, before the restarted
    // engine needs the project file.
    std::ofstream(assets.path() / "project.json") << project.dump();
    testing_support::EngineOptions o;
    o.assetsDir = assets.path().string();
    RestartEngine(o);
  }
  // A member, so that the folder lasts through the test body and TearDown while the engine still
  // runs on it.
  testing_support::TempDir assets;
};

// Takes the longest names through the places that show them: title, banner, tiles and ending. Fits
// compares text with its own label, while Inside and Overlap work in screen pixels, so a text can
// pass one and still fail the other.
TEST_P(LongNames, TitlesTilesBannerAndEndingFitTheScreenAndTheirText) {
  ASSERT_TRUE(DeviceProfiles::Apply(GetParam()));
  const Rect safe = Screen::safeArea();
  // Must be set before StartGame: with 29 as the highest cleared stage, the game opens on stage
  // 30.
  Prefs::SetInt(Progress::kHighestClearedKey, 29);
  StartGame();
  ASSERT_TRUE(WaitStage(30));
  Step(2);
  Ref<StageTitle> title = FindObjectOfType<StageTitle>();
  // The two escaped bytes are the UTF-8 form of the middle dot. The space after them also ends the
  // second hex escape.
  ASSERT_EQ(title->Label->text(), "Stage 30 \xC2\xB7 Wwwwwwwwwwwwwwwwww");
  EXPECT_TRUE(Fits(*title->Label)) << "the stage title on one line in its backing";

  ASSERT_EQ(Play(30), GameManager::State::Win);
  Step(40); // the banner has popped in
  Ref<ClearBanner> banner = FindObjectOfType<ClearBanner>();
  ASSERT_TRUE(banner->Target->activeInHierarchy());
  EXPECT_TRUE(Fits(*banner->Subtitle)) << banner->Subtitle->text();
  const Rect bannerRect = ScreenRect(dynamic_cast<RectTransform&>(banner->Target->transform()));
  EXPECT_TRUE(Inside(bannerRect, safe)) << "the Stage Clear! banner on screen";
  for (const Ref<Button>& b : FindObjectsOfType<Button>())
    EXPECT_FALSE(Overlap(bannerRect, ScreenRect(dynamic_cast<RectTransform&>(b->transform()))))
        << "the banner covers " << b->gameObject().name();

  // A loss: nothing of the screens drawn above the result display covers its words.
  Changer()->OnRestartStage();
  ASSERT_TRUE(WaitStage(30));
  ASSERT_EQ(Play(30, true), GameManager::State::Lose);
  Step(2);
  Ref<ShowGameOver> over = FindObjectOfType<ShowGameOver>();
  ASSERT_TRUE(over->Target->activeInHierarchy());
  for (const Ref<Text>& words : over->Target->GetComponentsInChildren<Text>()) {
    // The drawn text is measured and not the label's box, because a box larger than its words may
    // be overlapped without hiding any of them.
    const Rect drawn = DrawnRect(*words);
    EXPECT_TRUE(Inside(drawn, safe)) << words->text();
    for (const Ref<Graphic>& g : FindObjectsOfType<Graphic>()) {
      Canvas* canvas = g->canvas();
      // Graphics without a canvas, on a canvas of sorting order 0 or below, or inactive in the
      // hierarchy cannot count as covering the words, so they are passed over.
      if (!canvas || canvas->sortingOrder <= 0 || !g->gameObject().activeInHierarchy()) continue;
      EXPECT_FALSE(Overlap(drawn, ScreenRect(g->rectTransform())))
          << g->gameObject().name() << " covers '" << words->text() << "'";
    }
  }

  Ref<StageSelect> select = FindObjectOfType<StageSelect>();
  select->Open();
  Step(2);
  EXPECT_FALSE(title->Label->transform().parent()->gameObject().activeInHierarchy()) << "not under the stage select";
  ASSERT_EQ(select->tiles().size(), 30u);
  for (const StageSelect::Tile& tile : select->tiles()) {
    const RectTransform& rt = dynamic_cast<RectTransform&>(tile.button->transform());
    EXPECT_TRUE(Inside(ScreenRect(rt), safe)) << "tile " << tile.stage;
    for (const Ref<Text>& t : tile.button->gameObject().GetComponentsInChildren<Text>()) {
      EXPECT_TRUE(Fits(*t)) << "tile " << tile.stage << ": '" << t->text() << "'";
      // Together with the checks above this forms a chain: the text fits its label, the label lies
      // in its tile and the tile lies in the safe area.
      EXPECT_TRUE(Inside(ScreenRect(t->rectTransform()), ScreenRect(rt))) << "tile " << tile.stage;
    }
  }
  select->Close();

  Ref<Ending> ending = FindObjectOfType<Ending>();
  ending->Open();
  Step(2);
  for (const Ref<Text>& t : ending->Panel->GetComponentsInChildren<Text>()) {
    EXPECT_TRUE(Inside(DrawnRect(*t), safe)) << "ending: '" << t->text() << "'";
    EXPECT_TRUE(Fits(*t)) << "ending: '" << t->text() << "'";
  }
  EXPECT_TRUE(Named("ButtonPlayAgain").activeInHierarchy());
  Click(*ending->PlayAgainButton->gameObjectRef());
  EXPECT_TRUE(WaitStage(1)) << "Play again works on the fitted ending";
}

INSTANTIATE_TEST_SUITE_P(Device, LongNames, testing::Values("phone-portrait", "phone-landscape", "plain"),
                         [](const testing::TestParamInfo<const char*>& i) {
                           std::string s = i.param;
                           // Test names may hold letters, digits and underscores but no dashes, so
                           // "phone-portrait" becomes "phoneportrait".
                           std::erase(s, '-');
                           return s;
                         });

// Parameterized tests belong to the suite they are written for, so Profiles needs its own
// instantiation beside that of LongNames, although the devices are the same.
INSTANTIATE_TEST_SUITE_P(Device, Profiles, testing::Values("phone-portrait", "phone-landscape", "plain"),
                         [](const testing::TestParamInfo<const char*>& i) {
                           std::string s = i.param;
                           std::erase(s, '-');
                           return s;
                         });

// A screen size and its safe area, both in pixels. In the landscape case the area runs from x = 90
// to 90 + 2160 = 2250, which leaves 90 pixels free on the other side of the 2340.
struct Aspect {
  const char* name;
  int width, height;
  Rect safe;
};

class CameraFitTest : public GameFixture, public testing::WithParamInterface<Aspect> {
protected:
  void TearDown() override {
    Screen::SetSafeArea({0, 0, 0, 0});
    GameFixture::TearDown();
  }
};

// Plays through all stages in one running game, so the fit is also tested after a change from one
// board to the next. Size and safe area are set before the start.
TEST_P(CameraFitTest, TheBoardsFourCornersAreOnScreenInsideTheSafeAreaOnEveryStage) {
  const Aspect a = GetParam();
  Screen::SetSize(a.width, a.height);
  Screen::SetSafeArea(a.safe);
  const Rect safe = Screen::safeArea();
  StartGame();
  for (int stage : StageList::Numbers()) {
    // The game already starts on stage 1, so it is not opened a second time.
    if (stage != 1) Changer()->OpenStage(stage);
    ASSERT_TRUE(WaitStage(stage));
    Step(2); // the top bar's elements shown in the stage's first frame are followed in the next
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    const std::vector<Vector3> corners = BoardCameraFit::BoardCorners();
    ASSERT_GE(corners.size(), 4u) << "stage" << stage << " has a board";
    Vector2 lo(1e9f), hi(-1e9f);
    for (size_t i = 0; i < 4; ++i) { // the top face of the first box: the board's four corners
      const Vector3 s = cam->WorldToScreenPoint(corners[i]);
      // The depth is tested as well, since a point behind the camera can still project to pixel
      // coordinates that look right.
      EXPECT_GT(s.z, 0) << a.name << " stage" << stage;
      EXPECT_TRUE(safe.Contains(Vector2(s)))
          << a.name << " stage" << stage << ": corner " << i << " at (" << s.x << ", " << s.y << ")";
      lo = glm::min(lo, Vector2(s));
      hi = glm::max(hi, Vector2(s));
    }
    // Fitted, not merely inside: clear of the top bar, and filling the space left for it one way
    // or the other.
    const Rect room = FindObjectOfType<BoardCameraFit>()->Target();
    EXPECT_TRUE(room.Contains(lo) && room.Contains(hi)) << a.name << " stage" << stage;
    // The larger of the two ratios counts, because a board that keeps its proportions can fill
    // just one direction. A board of 1000 x 600 in a room of 1080 x 900 gives 0.93 and 0.67, and
    // passes.
    EXPECT_GT(std::max((hi.x - lo.x) / room.width, (hi.y - lo.y) / room.height), 0.9f) << a.name << " stage" << stage;
  }
}

using CameraFitHint = GameFixture;

TEST_F(CameraFitHint, TheHintsRoomGoesToTheBoardOnLaterStagesAndTheBoardStaysPutUnderTheStroke) {
  Screen::SetSize(2340, 1080);
  StartGame();
  ASSERT_TRUE(WaitStage(1));
  Step(2);
  Ref<BoardCameraFit> fit = FindObjectOfType<BoardCameraFit>();
  Ref<FirstStageHint> hint = FindObjectOfType<FirstStageHint>();
  ASSERT_TRUE(hint->Target->activeInHierarchy());
  // Taken while the hint is still up, since the stroke below removes it and this is the room that
  // stage 2 is compared with.
  const Rect withHint = fit->Target();
  Camera* cam = Camera::main();
  const Vector3 at = cam->transform().position();
  // The first point of the stroke takes the hint away; the board does not move under the finger.
  Settle();
  const Vector2 p(cam->WorldToScreenPoint({-4, 0, 0}));
  ScriptedPointerInput::Get().At(0, {PointerSample::Phase::Down, 0, p});
  Step(5);
  EXPECT_FALSE(hint->Target->activeInHierarchy());
  // An exact comparison: even a tiny shift of the camera during the stroke fails.
  EXPECT_EQ(cam->transform().position(), at);
  // The pointer is lifted where it went down, which ends the stroke before the next stage is
  // opened.
  ScriptedPointerInput::Get().At(0, {PointerSample::Phase::Up, 0, p});
  Step(2);

  Changer()->OpenStage(2);
  ASSERT_TRUE(WaitStage(2));
  Step(2);
  const Rect without = fit->Target();
  const float hintHeight = ScreenRect(dynamic_cast<RectTransform&>(hint->Target->transform())).height;
  // Stage 2 has no hint: its room goes to the board, less what the survival clock shown under the
  // title keeps (every stage has one).
  EXPECT_GT(without.height - withHint.height, hintHeight * 0.15f) << "stage 2 has no hint";
  // The gain must lie between 0.15 and 1.3 times the hint's height: for a hint 200 pixels high,
  // more than 30 and at most 260.
  EXPECT_LE(without.height - withHint.height, hintHeight * 1.3f);
}

INSTANTIATE_TEST_SUITE_P(Aspects, CameraFitTest,
                         testing::Values(Aspect{"portrait", 1080, 2340, Rect(0, 63, 1080, 2187)},
                                         Aspect{"landscape", 2340, 1080, Rect(90, 63, 2160, 1017)},
                                         Aspect{"tablet", 1536, 2048, Rect(0, 0, 1536, 2048)}),
                         [](const testing::TestParamInfo<Aspect>& i) { return std::string(i.param.name); });

} // namespace
