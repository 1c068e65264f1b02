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
#include "game/Stars.hpp"
#include "tests/common/ScratchAssets.hpp"
#include "tests/game/FinishSupport.hpp"
#include "toolkit/RoundRect.hpp"
#include "app/WindowRun.hpp"
#include "game/ClearOfBoard.hpp"

using namespace eng;

namespace {

// Runs the game under the device profile named by the test parameter. The safe area is set through
// static Screen calls, so it outlives the single test and TearDown has to put it back. LongNames
// builds on this class to run the same profiles with other assets.
class Profiles : public GameFixture, public testing::WithParamInterface<const char*> {
protected:
  void TearDown() override {
    // A safe area left behind would shape the layout of whichever test runs next in the same
    // process.
    Screen::SetSafeArea({0, 0, 0, 0});
    GameFixture::TearDown();
  }
  // Every active button's screen rectangle lies inside the safe area; returns how many were checked.
  int ExpectButtonsInside(const std::string& when) {
    const Rect safe = Screen::safeArea();
    int n = 0;
    for (const Ref<Button>& b : FindObjectsOfType<Button>()) {
      auto* rt = dynamic_cast<RectTransform*>(&b->transform());
      // A button without a RectTransform has no screen rectangle, so it is skipped and not
      // counted. Callers compare the count with a minimum, which keeps the check from passing when
      // too few buttons were found.
      if (!rt) continue;
      Vector3 c[4];
      rt->GetWorldCorners(c);
      for (const Vector3& w : c) {
        const Vector3 s = RectTransformUtility::WorldToScreenPoint(nullptr, w);
        // Half a pixel of slack on each side absorbs float rounding: with a safe area starting at
        // x 90, a corner at 89.6 passes and one at 89.4 fails.
        EXPECT_TRUE(s.x >= safe.x - 0.5f && s.x <= safe.x + safe.width + 0.5f && s.y >= safe.y - 0.5f &&
                    s.y <= safe.y + safe.height + 0.5f)
            << GetParam() << ", " << when << ": " << b->gameObject().name() << " corner (" << s.x << ", " << s.y
            << ") outside the safe area (" << safe.x << ", " << safe.y << ", " << safe.width << ", " << safe.height
            << ")";
      }
      ++n;
    }
    return n;
  }
};

TEST_P(Profiles, EveryButtonIsInsideTheSafeArea) {
  // The profile is applied before the game starts, so the first layout already sees its screen. An
  // unknown name has to stop the test here, or the checks would run on some other screen.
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
  // One button per listed stage and at least one more: with ten stages the minimum is 11.
  EXPECT_GE(ExpectButtonsInside("stage select"), static_cast<int>(StageList::Numbers().size()) + 1);
  select->Close();
  FindObjectOfType<Ending>()->Open();
  Step(2);
  // The count is dropped here: the ending's buttons are checked for position, not for number.
  ExpectButtonsInside("ending");
}

// A rectangle in screen pixels from a UI element's world corners.
Rect ScreenRect(const RectTransform& rt) {
  Vector3 c[4];
  rt.GetWorldCorners(c);
  // The limits start far beyond any pixel position, so the first corner replaces both. Taking the
  // minimum and maximum per axis makes the result independent of the order of the corners.
  Vector2 lo(1e30f), hi(-1e30f);
  for (const Vector3& w : c) {
    const Vector2 s(RectTransformUtility::WorldToScreenPoint(nullptr, w));
    lo = glm::min(lo, s);
    hi = glm::max(hi, s);
  }
  return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

// Shared edges count as inside, and half a pixel beyond an edge is still accepted, so layout
// rounding does not fail a rectangle that fills its container exactly.
bool Inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
         inner.x + inner.width <= outer.x + outer.width + 0.5f &&
         inner.y + inner.height <= outer.y + outer.height + 0.5f;
}

// The comparisons are strict and have no slack: a rectangle ending at x 10 and another starting at
// x 10 do not overlap, but a shared strip of any width does count.
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Whether the label's text, wrapped at its rectangle's width, fits that rectangle.
bool Fits(Text& t) {
  // The size is in the label's own units, as its rectangle is, so no screen scale enters the
  // comparison. The test for a width above zero makes a label with nothing to draw fail instead of
  // fitting trivially.
  const Vector2 need = t.preferredSize();
  const Rect r = t.rectTransform().rect();
  return need.x > 0 && need.x <= r.width + 0.5f && need.y <= r.height + 0.5f;
}

// Where a centred label's text is drawn, in screen pixels.
Rect DrawnRect(Text& t) {
  const Rect box = ScreenRect(t.rectTransform());
  // Screen pixels per label unit on each axis; the label's rectangle must not have a zero side. A
  // label 150 units wide shown 300 pixels wide gives 2, so text 40 units wide is drawn 80 pixels
  // wide and starts 110 pixels into the box. Text larger than its box spills out evenly on both
  // sides, so callers see the overflow.
  const Vector2 k(box.width / t.rectTransform().rect().width, box.height / t.rectTransform().rect().height);
  const Vector2 size = t.preferredSize() * k;
  return Rect(box.x + 0.5f * (box.width - size.x), box.y + 0.5f * (box.height - size.y), size.x, size.y);
}

// Thirty stages (the stages there are, the first ten repeated where fewer) with names of 18
// characters, one a single long word.
class LongNames : public Profiles {
protected:
  void SetUp() override {
    Profiles::SetUp();
    namespace fs = std::filesystem;
    // The edits below go to a copy, leaving the real assets untouched. The source directory has to
    // be read before RestartEngine points the engine at the copy.
    fs::copy(eng::Assets::dir(), assets.path(), fs::copy_options::recursive);
    const fs::path scenes = assets.path() / "scenes";
    nlohmann::json project = nlohmann::json::parse(std::ifstream(assets.path() / "project.json"));
    // The scene list is rebuilt from nothing, with MainScene first and the thirty stages after it
    // in order.
    project["scenes"] = nlohmann::json::array({"MainScene"});
    const char* names[] = {"Wwwwwwwwwwwwwwwwww", "Crossing the River", "MMMMMMMMM MMMMMMMM"};
    for (int n = 1; n <= 30; ++n) {
      project["scenes"].push_back("stage" + std::to_string(n));
      // Maps a stage to one of the first ten: 11 gives 1, 20 gives 10, 21 gives 1 again. For
      // stages 1 to 10 source and target are the same file, so those have to exist already or the
      // copy fails.
      const std::string from = std::to_string((n - 1) % 10 + 1), to = std::to_string(n);
      for (const char* part : {".json", ".solution.json"})
        if (!fs::exists(scenes / ("stage" + to + part)))
          fs::copy_file(scenes / ("stage" + from + part), scenes / ("stage" + to + part));
      // Replaces the info of existing stages too, so the names follow from n % 3 alone: stage 30
      // gets index 0, the single long word, and stage 1 gets index 1.
      std::ofstream(scenes / ("stage" + to + ".info.json"))
          << R"({"name": ")" << names[n % 3] << R"(", "idea": "a long name"})";
    }
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the engine restarts and reads it.
    std::ofstream(assets.path() / "project.json") << project.dump();
    testing_support::EngineOptions o;
    o.assetsDir = assets.path().string();
    RestartEngine(o);
  }
  testing_support::TempDir assets;
};

TEST_P(LongNames, TitlesTilesBannerAndEndingFitTheScreenAndTheirText) {
  ASSERT_TRUE(DeviceProfiles::Apply(GetParam()));
  const Rect safe = Screen::safeArea();
  // With 29 as the highest cleared stage the game opens on stage 30, the last in the list. It has
  // to be stored before StartGame.
  Prefs::SetInt(Progress::kHighestClearedKey, 29);
  StartGame();
  ASSERT_TRUE(WaitStage(30));
  Step(2);
  Ref<StageTitle> title = FindObjectOfType<StageTitle>();
  // The escaped bytes are the UTF-8 middle dot. The name is the one SetUp gives stage 30; a
  // mismatch stops the test, since the fit below would then be measured on other words.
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
    // The drawn words are compared, not the label's box, so something may lie over the empty
    // margin of a label without failing.
    const Rect drawn = DrawnRect(*words);
    EXPECT_TRUE(Inside(drawn, safe)) << words->text();
    for (const Ref<Graphic>& g : FindObjectsOfType<Graphic>()) {
      Canvas* canvas = g->canvas();
      // Graphics on canvases of order 0 or lower are left out, as are inactive ones and those
      // without a canvas; what remains is what could be drawn over the words.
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
    // Two checks are needed: the first keeps the words within their label, the second keeps the
    // label within the tile. A label sticking out of its tile could still hold its own text.
    for (const Ref<Text>& t : tile.button->gameObject().GetComponentsInChildren<Text>()) {
      EXPECT_TRUE(Fits(*t)) << "tile " << tile.stage << ": '" << t->text() << "'";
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
                           // Test names may hold only letters, digits and underscores, so the
                           // dashes are removed: "phone-portrait" becomes "phoneportrait".
                           std::string s = i.param;
                           std::erase(s, '-');
                           return s;
                         });

INSTANTIATE_TEST_SUITE_P(Device, Profiles, testing::Values("phone-portrait", "phone-landscape", "plain"),
                         [](const testing::TestParamInfo<const char*>& i) {
                           std::string s = i.param;
                           std::erase(s, '-');
                           return s;
                         });

struct Aspect {
  const char* name;
  int width, height;
  // In pixels, with y counted from the bottom. Portrait's 63 + 2187 = 2250 leaves 90 of its 2340
  // pixels free at the top; landscape's 90 + 2160 = 2250 leaves 90 at the right.
  Rect safe;
};

class CameraFitTest : public GameFixture, public testing::WithParamInterface<Aspect> {
protected:
  void TearDown() override {
    Screen::SetSafeArea({0, 0, 0, 0});
    GameFixture::TearDown();
  }
};

TEST_P(CameraFitTest, TheBoardsFourCornersAreOnScreenInsideTheSafeAreaOnEveryStage) {
  const Aspect a = GetParam();
  Screen::SetSize(a.width, a.height);
  Screen::SetSafeArea(a.safe);
  const Rect safe = Screen::safeArea();
  StartGame();
  for (int stage : StageList::Numbers()) {
    // The game opens on stage 1 by itself, so only the other stages are asked for.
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
      // A point behind the camera can still project to a plausible pixel, so depth is checked
      // along with position.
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
    // The board keeps its proportions, so usually just one axis can fill the room and the larger
    // ratio decides. A board of 950 x 900 in a room of 1000 x 2000 gives 0.95 and 0.45 and passes.
    EXPECT_GT(std::max((hi.x - lo.x) / room.width, (hi.y - lo.y) / room.height), 0.9f) << a.name << " stage" << stage;
  }
}

using CameraFitHint = GameFixture;

TEST_F(CameraFitHint, TheHintsRoomGoesToTheBoardOnLaterStagesAndTheBoardStaysPutUnderTheStroke) {
  Screen::SetSize(1080, 2340); // portrait: the top bar is above the board (a wide screen puts it in a column)
  StartGame();
  ASSERT_TRUE(WaitStage(1));
  Step(2);
  Ref<BoardCameraFit> fit = FindObjectOfType<BoardCameraFit>();
  Ref<FirstStageHint> hint = FindObjectOfType<FirstStageHint>();
  ASSERT_TRUE(hint->Target->activeInHierarchy());
  // Measured while the hint is showing; stage 2's room is compared with it at the end.
  const Rect withHint = fit->Target();
  Camera* cam = Camera::main();
  const Vector3 at = cam->transform().position();
  // The first point of the stroke takes the hint away; the board does not move under the finger.
  Settle();
  // Projecting a point on the ground gives the pixel to press, whatever position the camera fit
  // has chosen.
  const Vector2 p(cam->WorldToScreenPoint({-4, 0, 0}));
  ScriptedPointerInput::Get().At(0, {PointerSample::Phase::Down, 0, p});
  Step(5);
  EXPECT_FALSE(hint->Target->activeInHierarchy());
  // Compared exactly and after several frames, so even a small or late refit during the stroke
  // fails. The finger is still down here and is lifted only afterwards.
  EXPECT_EQ(cam->transform().position(), at);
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
  // The two bounds bracket the gain: for a hint 200 pixels high it must be more than 30 and at
  // most 260 pixels.
  EXPECT_LE(without.height - withHint.height, hintHeight * 1.3f);
}

INSTANTIATE_TEST_SUITE_P(Aspects, CameraFitTest,
                         testing::Values(Aspect{"portrait", 1080, 2340, Rect(0, 63, 1080, 2187)},
                                         Aspect{"landscape", 2340, 1080, Rect(90, 63, 2160, 1017)},
                                         Aspect{"tablet", 1536, 2048, Rect(0, 0, 1536, 2048)}),
                         [](const testing::TestParamInfo<Aspect>& i) { return std::string(i.param.name); });

// Every screen shape, from a device profile or a window, and a window resized after it opened:
// the buttons in the safe area and off the board, the board large on a wide screen, the result
// panels beside the board, the stage select readable.
struct Layout {
  const char* name;
  const char* profile; // "" for a plain window
  int width, height;   // the window (with a profile: its proportions at this size)
  // Zero means the window keeps its first size; the test resizes only when resizeW is above zero.
  int resizeW = 0, resizeH = 0;
};

class LayoutTest : public GameFixture, public testing::WithParamInterface<Layout> {
protected:
  // Stage 1's info without a rated shortest win: its stored solution earns three stars.
  testing_support::EngineOptions Options() override {
    assets_.SetInfo(1);
    testing_support::EngineOptions o;
    o.assetsDir = assets_.dir();
    return o;
  }
  testing_support::ScratchAssets assets_;
  void TearDown() override {
    // Cases with an empty profile name never set a safe area themselves, so they depend on the one
    // from the case before being cleared.
    Screen::SetSafeArea({0, 0, 0, 0});
    GameFixture::TearDown();
  }
  // Used for the first size and again for a resize, because a profile's insets scale with the
  // window and have to be worked out anew each time. A named profile must exist, since the result
  // of Find is dereferenced.
  void SetScreen(int w, int h) {
    Screen::SetSize(w, h);
    const Layout& l = GetParam();
    if (*l.profile) Screen::SetSafeArea(app::ProfileSafeArea(*DeviceProfiles::Find(l.profile), w, h));
  }
  // The board's picture: the corners of its boxes through the camera.
  static Rect Board() {
    // The bounding rectangle of the corners can be larger than the slanted picture of the board,
    // so an element that does not overlap it is clear of the board itself.
    Vector2 lo(1e30f), hi(-1e30f);
    for (const Vector3& c : BoardCameraFit::BoardCorners()) {
      const Vector2 s(Camera::main()->WorldToScreenPoint(c));
      lo = glm::min(lo, s);
      hi = glm::max(hi, s);
    }
    return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
  }
  // `what` lies in the safe area and off the board.
  void ExpectBeside(const RectTransform& rt, const std::string& what) {
    // The board is measured anew on each call, because the camera may have moved with a new stage
    // or window size.
    const Rect r = ScreenRect(rt), board = Board();
    EXPECT_TRUE(Inside(r, Screen::safeArea())) << GetParam().name << ": " << what << " on screen";
    EXPECT_FALSE(Overlap(r, board)) << GetParam().name << ": " << what << " (" << r.x << ", " << r.y << ", "
                                    << r.width << ", " << r.height << ") over the board (" << board.x << ", "
                                    << board.y << ", " << board.width << ", " << board.height << ")";
  }
};

TEST_P(LayoutTest, ButtonsPanelsAndTheStageSelectFitTheScreenAndKeepOffTheBoard) {
  const Layout& l = GetParam();
  SetScreen(l.width, l.height);
  StartGame();
  ASSERT_TRUE(WaitStage(1));
  // The resize comes after the stage is up, so it tests that a finished layout follows the window;
  // the frames after it give the layout time to do so.
  if (l.resizeW > 0) SetScreen(l.resizeW, l.resizeH);
  Step(3);
  const bool wide = Screen::width() > Screen::height();
  const Rect board = Board();
  ASSERT_TRUE(Inside(board, Screen::safeArea())) << l.name;
  if (wide) {
    // Judged by the size after any resize: windowTurned ends at 960 x 540, so its board must be at
    // least 270 pixels high.
    EXPECT_GE(board.height, 0.5f * static_cast<float>(Screen::height())) << l.name << ": the board's height";
  }
  for (const Ref<Button>& b : FindObjectsOfType<Button>()) {
    ExpectBeside(dynamic_cast<RectTransform&>(b->transform()), b->gameObject().name());
    EXPECT_TRUE(b->targetGraphic.As<Quorvel::RoundRect>()) << b->gameObject().name() << ": one button style";
  }

  ASSERT_EQ(Play(1), GameManager::State::Win);
  Step(40); // the banner has popped in
  Ref<ClearBanner> banner = FindObjectOfType<ClearBanner>();
  ExpectBeside(dynamic_cast<RectTransform&>(banner->Target->transform()), "the Stage Clear! banner");
  ExpectBeside(dynamic_cast<RectTransform&>(Named("ButtonNextStage").transform()), "Next Stage");
  {
    // The stars, lit by now, in the banner and clear of its words.
    Step(120);
    Ref<ClearStars> stars = FindObjectOfType<ClearStars>();
    ASSERT_EQ(stars->lit(), 3) << l.name;
    const Rect bannerRect = ScreenRect(dynamic_cast<RectTransform&>(banner->Target->transform()));
    // The banner's labels without the stars, which are recognised by their text, the UTF-8 bytes
    // of a star sign.
    std::vector<Rect> words;
    for (const Ref<Text>& t : banner->Target->GetComponentsInChildren<Text>())
      if (t->text() != "\xE2\x98\x85") words.push_back(DrawnRect(*t));
    ASSERT_EQ(words.size(), 2u) << "Stage Clear! and the stage's name";
    Rect last;
    for (const Ref<Text>& star : stars->labels()) {
      EXPECT_TRUE(Fits(*star)) << l.name << ": a star in its cell";
      const Rect drawn = DrawnRect(*star);
      EXPECT_TRUE(Inside(drawn, bannerRect)) << l.name << ": a star in the banner";
      EXPECT_GE(drawn.height, 12.0f) << l.name << ": a star too small to see";
      for (const Rect& w : words) EXPECT_FALSE(Overlap(drawn, w)) << l.name << ": a star over the banner's words";
      // The first star has no neighbour yet, and the empty rectangle's zero width skips the check.
      // After that each star is compared with the one before it.
      if (last.width > 0) {
        EXPECT_FALSE(Overlap(drawn, last)) << l.name << ": two stars overlap";
      }
      last = drawn;
    }
  }
  EXPECT_FALSE(Overlap(ScreenRect(dynamic_cast<RectTransform&>(banner->Target->transform())),
                       ScreenRect(dynamic_cast<RectTransform&>(Named("ButtonNextStage").transform()))))
      << l.name << ": the banner and Next Stage";

  // Moving on to stage 3 leaves stage 1 cleared and stage 3 as the one being played, which gives
  // the stage select below both a tile with best stars and a marked tile.
  Changer()->OpenStage(3);
  ASSERT_TRUE(WaitStage(3));
  ASSERT_EQ(Play(3, true), GameManager::State::Lose);
  Step(2);
  ExpectBeside(dynamic_cast<RectTransform&>(FindObjectOfType<ShowGameOver>()->Target->transform()), "Game Over");

  Ref<StageSelect> select = FindObjectOfType<StageSelect>();
  select->Open();
  Step(2);
  const Rect title = ScreenRect(dynamic_cast<RectTransform&>(Named("Title").transform()));
  size_t captioned = 0; // tiles with a caption: one too small to read is left out
  for (const StageSelect::Tile& tile : select->tiles()) {
    const Rect rt = ScreenRect(dynamic_cast<RectTransform&>(tile.button->transform()));
    bool caption = false;
    EXPECT_FALSE(Overlap(rt, title)) << l.name << ": the title over tile " << tile.stage;
    const std::string name = StageList::Name(tile.stage);
    for (const Ref<Text>& t : tile.button->gameObject().GetComponentsInChildren<Text>()) {
      // The number, the tick and the stars are not captions, so they are neither checked as words
      // nor counted.
      if (t->transform().parent()->gameObject().name() == "Number" || t->text() == "\xE2\x9C\x93" ||
          t->text() == "\xE2\x98\x85")
        continue;
      // Whole words only: the caption is the name, the words before a space, or the words after it.
      const std::string& words = t->text();
      const size_t at = name.find(words);
      // For "Crossing the River", "Crossing" passes (found at 0, a space follows) and "River"
      // passes (found at 13, 13 + 5 = 18 is the length, a space before it), while "Cross" fails.
      // The full name is tested first, so when the last case looks at name[at - 1], at is above
      // zero.
      const bool whole = words == name || words == "locked" || words == "play" || words == "cleared" ||
                         (at == 0 && name[words.size()] == ' ') ||
                         (at != std::string::npos && at + words.size() == name.size() && name[at - 1] == ' ');
      EXPECT_TRUE(whole) << l.name << ": tile " << tile.stage << " breaks '" << name << "' at '" << words << "'";
      // The font size scaled by how large the label appears on screen: size 24 in a label 30 units
      // high shown 20 pixels high gives 16 pixels.
      const float pixels = static_cast<float>(t->fontSize()) * ScreenRect(t->rectTransform()).height /
                           t->rectTransform().rect().height;
      EXPECT_GE(pixels, 11.0f) << l.name << ": tile " << tile.stage << " '" << words << "' is small";
      caption = true;
    }
    captioned += caption;
    // A cleared tile's best stars: inside the tile, clear of its number and caption.
    if (tile.state != Progress::StageState::Cleared) continue;
    std::vector<Rect> stars, others;
    for (const Ref<Text>& t : tile.button->gameObject().GetComponentsInChildren<Text>())
      (t->text() == "\xE2\x98\x85" ? stars : others).push_back(DrawnRect(*t));
    EXPECT_EQ(stars.size(), 3u) << l.name << ": tile " << tile.stage;
    for (const Rect& s : stars) {
      EXPECT_TRUE(Inside(s, rt)) << l.name << ": tile " << tile.stage << ": a star outside the tile";
      EXPECT_GE(s.height, 6.0f) << l.name << ": tile " << tile.stage << ": a star too small to see";
      for (const Rect& o : others) EXPECT_FALSE(Overlap(s, o)) << l.name << ": tile " << tile.stage << ": a star over its words";
    }
  }
  // A phone's own screen has room for every caption.
  if (l.name == std::string("phonePortrait") || l.name == std::string("phoneLandscape")) {
    // Only these two cases demand a caption on each tile; in smaller windows one may be missing,
    // but one that is shown must still be readable.
    EXPECT_EQ(captioned, select->tiles().size()) << l.name;
  }
  ASSERT_TRUE(select->currentMark()) << "the stage being played is marked";
  for (const StageSelect::Tile& tile : select->tiles())
    if (tile.stage == Changer()->stageNo()) {
      // The mark surrounds the tile, so it is the tile that must lie inside the mark.
      EXPECT_TRUE(Inside(ScreenRect(dynamic_cast<RectTransform&>(tile.button->transform())),
                         ScreenRect(*select->currentMark())));
    }
}

// The resized cases change shape as well as size: landscapeResized goes from wide to tall,
// windowTurned from tall to wide, and portraitResized stays tall but ends nearly square at 600 x
// 700.
INSTANTIATE_TEST_SUITE_P(
    Screens, LayoutTest,
    testing::Values(Layout{"phonePortrait", "phone-portrait", 1080, 2340}, Layout{"phoneLandscape", "phone-landscape", 2340, 1080},
                    Layout{"plain", "plain", 1080, 1920}, Layout{"window", "", 540, 960},
                    Layout{"wideWindow", "", 900, 415}, Layout{"tv", "", 1280, 720},
                    Layout{"portraitResized", "phone-portrait", 415, 900, 600, 700},
                    Layout{"landscapeResized", "phone-landscape", 900, 415, 700, 1100},
                    Layout{"windowTurned", "", 540, 960, 960, 540}),
    [](const testing::TestParamInfo<Layout>& i) { return std::string(i.param.name); });

TEST(ProfileSafeArea, TheInsetsScaleWithTheWindowOnEachAxis) {
  const DeviceProfile p = *DeviceProfiles::Find("phone-portrait"); // 1080 x 2340, 90 top, 63 bottom
  // Both axes are halved, so the bottom inset of 63 becomes 31.5 and the top inset of 90 becomes
  // 45, which puts the upper edge at 1125.
  const Rect half = app::ProfileSafeArea(p, 540, 1170);
  EXPECT_NEAR(half.y, 31.5f, 1e-3f);
  EXPECT_NEAR(half.y + half.height, 1170 - 45.0f, 1e-3f);
  // Here the axes scale differently. The bottom inset follows the height alone, 63 x 700 / 2340 or
  // about 18.8, and the width stays whole because this profile has no side insets.
  const Rect squat = app::ProfileSafeArea(p, 600, 700);
  EXPECT_NEAR(squat.y, 63.0f * 700 / 2340, 1e-3f);
  EXPECT_NEAR(squat.width, 600.0f, 1e-3f);
  // A profile without insets yields the whole window, compared exactly.
  EXPECT_EQ(app::ProfileSafeArea(*DeviceProfiles::Find("plain"), 300, 400), Rect(0, 0, 300, 400));
}

} // namespace
