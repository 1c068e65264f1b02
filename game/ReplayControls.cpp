/*
 * Builds the replay, fast and share buttons and their caption once, in OnCreate, then decides on
 * each late frame whether they show, what the caption says and where they stand. The handlers and
 * the frame update both ask Offered() which record is meant, so a press acts on the play the shown
 * buttons stand for. Layout starts from the default row and moves the same elements around the
 * Next Stage button when the bar and that button overlap on screen. around_ remembers such a move
 * so that the next pass can undo it. Playing itself is left to Replays, whose phase drives the
 * captions.
 */
#include "game/ReplayControls.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/core/Log.hpp"
#include "engine/core/Screen.hpp"
#include "game/Banner.hpp"
#include "game/ClearOfBoard.hpp"
#include "game/StageResult.hpp"
#include "game/Replays.hpp"
#include "game/StageChanger.hpp"
#include "game/UiBuild.hpp"
#include "services/SampleButtonShare.hpp"
#include "services/SocialShare.hpp"
#include "toolkit/RectTransformExtension.hpp"
#include "toolkit/RoundRect.hpp"

using namespace eng;

namespace {
// Counts 60 frames to the second whatever speed the replay runs at: 750 frames read "12.5 s".
std::string Seconds(uint32_t frames) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f s", static_cast<double>(frames) / 60.0);
  return buf;
}
const char* Outcome(replay::Result r) {
  return r == replay::Result::Win ? "won" : r == replay::Result::Lose ? "lost" : "undecided";
}
} // namespace

// The text ends in a colon because the link is handed to the share separately. Stage 3 won on
// frame 750 reads "My play of stage 3 in Wallbreak: won after 12.5 s. Watch it:".
std::string ReplayControls::ShareText(const replay::Record& r) {
  return "My play of stage " + std::to_string(r.stage) + " in Wallbreak: " + Outcome(r.result) + " after " +
         Seconds(r.resultFrame) + ". Watch it:";
}

// Tests the cases in order: nothing to tell, still playing, ended unlike the record, ended as
// recorded. A difference is therefore told only once active() is false.
std::string ReplayControls::Caption() {
  Replays* rep = Replays::Find();
  if (!rep || rep->phase() == Replays::Phase::Idle) return "";
  const replay::Record& r = rep->playing();
  if (rep->active())
    return std::string("Replay") + (rep->speed() > 1 ? " x" + std::to_string(rep->speed()) : "") +
           ": press anywhere to end";
  // Version and platform are added when either is unlike this program's, since another build or
  // machine may explain the difference; both are named even if just one differs.
  if (rep->differs())
    return std::string("This replay ") + Outcome(rep->reached()) + " the stage after " + Seconds(rep->reachedFrame()) +
           ", but the play it records " + Outcome(r.result) + " it" +
           (r.version != Replays::ProgramVersion() || r.platform != Replays::Platform()
                ? " (played on " + r.version + ", " + r.platform + ")"
                : "");
  return std::string("Replay: ") + Outcome(rep->reached()) + " after " + Seconds(rep->reachedFrame()) +
         ", as played";
}

void ReplayControls::OnCreate() {
  Replays::Get();
  auto* self = dynamic_cast<RectTransform*>(&transform());
  if (!self) {
    // Leaving here keeps row_ empty, which OnLateFrame and offered() test before they touch the
    // row.
    Log::Error("ReplayControls: its object has no RectTransform; no replay buttons");
    return;
  }
  RectTransform& row = ui_build::Rect(*self, "ReplayButtons", {0.5f, 0}, {0, 0}, {1000, 120});
  // MakeButton parents its buttons to row_, so this must be set before the first call.
  row_ = row.gameObjectRef();
  replay_ = MakeButton("ButtonReplay", "Replay", -340, Color(0.2f, 0.45f, 0.8f, 0.95f));
  fast_ = MakeButton("ButtonReplayFast", "Fast", 0, Color(0.2f, 0.45f, 0.8f, 0.95f));
  share_ = MakeButton("ButtonShare", "Share", 340, Color(0.55f, 0.3f, 0.75f, 0.95f));
  // The handlers capture this, so each subscription is tied to the component; one that outlived it
  // would call into a destroyed object. FastSpeed is read at the press, so a later change to it
  // takes effect.
  AddTo(replay_->OnClickAsObservable().Subscribe([this](const Unit&) { PressReplay(1); }), *this);
  AddTo(fast_->OnClickAsObservable().Subscribe([this](const Unit&) { PressReplay(FastSpeed); }), *this);
  AddTo(share_->OnClickAsObservable().Subscribe([this](const Unit&) { PressShare(); }), *this);
  RectTransform& back = ui_build::Rect(*self, "ReplayCaption", {0.5f, 1}, {0, 0}, {1000, 110});
  Ref<Quorvel::RoundRect> g = back.gameObject().AddComponent<Quorvel::RoundRect>();
  g->Round = 40;
  g->SetColor(Color(0.08f, 0.1f, 0.2f, 0.8f));
  // The caption must not catch the pointer: a press on it has to count as a press anywhere.
  g->raycastTarget = false;
  caption_ = ui_build::Label(back, "", 40, Color(1, 0.95f, 0.6f, 1));
  captionBack_ = back.gameObjectRef();
  // Both start hidden; OnLateFrame shows them when there is something to offer or to say.
  row.gameObject().SetActive(false);
  back.gameObject().SetActive(false);
}

Ref<Button> ReplayControls::MakeButton(const std::string& name, const std::string& label, float x, Color color) {
  RectTransform& rt = ui_build::Rect(row_->transform(), name, {0.5f, 0.5f}, {x, 0}, {300, 120});
  rt.SetPivot({0.5f, 0.5f});
  // An anchored position places the pivot, so it is set again once the pivot is the centre; x is
  // then the middle of the button.
  rt.SetAnchoredPosition({x, 0});
  Ref<Button> b = ui_build::RoundButton(rt, color);
  ui_build::Label(rt, label, 52, Color(1, 1, 1, 1));
  return b;
}

// After a finished replay this is the record just played, so it can be played or shared again. In
// the other phases than Idle there is none, and when idle it is the last play of the current
// stage, on the Stages track only. Without a stage changer, stage 0 is asked for.
std::optional<replay::Record> ReplayControls::Offered() {
  Replays* rep = Replays::Find();
  if (!rep) return std::nullopt;
  if (rep->phase() == Replays::Phase::Finished) return rep->playing();
  if (rep->phase() != Replays::Phase::Idle) return std::nullopt;
  if (watch_.changer().isAlive() && watch_.changer()->track() != track::Id::Stages) return std::nullopt;
  return rep->lastOf(watch_.changer().isAlive() ? watch_.changer()->stageNo() : 0);
}

bool ReplayControls::offered() const { return row_.isAlive() && row_->activeSelf(); }

void ReplayControls::PressReplay(int speed) {
  // Asked again at the press, as the phase may have changed since the buttons were shown. The
  // optional holds its own copy, so Play can change what Replays holds without changing the record
  // it was given.
  if (std::optional<replay::Record> r = Offered()) Replays::Get().Play(*r, speed);
}

// A record that cannot become a link ends the share, as there would be nothing to watch; a failed
// picture only leaves the picture's path empty.
void ReplayControls::PressShare() {
  std::optional<replay::Record> r = Offered();
  if (!r) return;
  std::string link;
  try {
    link = ShareLink ? ShareLink(*r) : replay::EncodeLink(*r);
  } catch (const replay::LinkError& e) {
    Log::Error(std::string("Share: ") + e.what());
    return;
  }
  Log::Info("Share: replay " + link);
  std::string picture;
  try {
    picture = Quorvel::SampleButtonShare::SaveScreenPicture();
  } catch (const std::exception& e) {
    Log::Error(std::string("Share: no picture: ") + e.what()); // the text and link go all the same
  }
  auto* rt = dynamic_cast<RectTransform*>(&share_->transform());
  // Keeps its default value when the button has no RectTransform or no root canvas is found; the
  // share goes out either way.
  Rect area;
  if (rt && Quorvel::RectTransformExtension::GetRootCanvas(*rt, canvas_).isAlive())
    area = Quorvel::SampleButtonShare::ShareRect(*rt, *canvas_);
  Quorvel::SocialShare::Share([](Quorvel::SocialShare::SocialResult) {}, [] {}, area, ShareText(*r), link, picture);
}

// Strokes are refused only while a replay is active, so with no Replays object, or once the replay
// has ended, the player can draw.
bool ReplayControls::AllowsStroke(const PointerEventData&) {
  Replays* rep = Replays::Find();
  return !rep || !rep->active();
}

void ReplayControls::OnLateFrame() {
  const StageFrameEvents ev = watch_.Poll();
  if (!row_.isAlive()) return;
  const bool decided = ev.state == GameManager::State::Win || ev.state == GameManager::State::Lose;
  const bool covered = MainScreenCovered();
  // Offered() copies a whole record, so it stands last and is reached only when the cheaper tests
  // hold.
  const bool offer = decided && !covered && Offered().has_value();
  // The active state and the text are set only when they change, as this runs every frame.
  if (row_->activeSelf() != offer) row_->SetActive(offer);
  const std::string text = covered ? "" : Caption();
  const bool show = !text.empty();
  if (captionBack_->activeSelf() != show) captionBack_->SetActive(show);
  if (show && caption_.isAlive() && caption_->text() != text) caption_->SetText(text);
  // Repeated each frame while something shows, because Next Stage may appear, vanish or move in
  // the meantime.
  if (offer || show) Layout();
  // Must follow Layout, which can change the size of the box the text has to fit.
  if (show && caption_.isAlive()) ui_build::FitFont(*caption_, 40, 16, 2);
}

namespace {
// The same places and sizes as OnCreate and MakeButton use; RestoreLayout returns to them, so
// change both together.
constexpr float kButtonX[] = {-340, 0, 340};
constexpr float kButtonWidth = 300, kButtonHeight = 120;

// Rectangles that only touch do not overlap: one from x 0 to 10 and one from 10 to 20 give false.
bool Overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
} // namespace

// Does nothing unless PlaceAround has moved the elements, so the default row costs no work on each
// frame.
void ReplayControls::RestoreLayout() {
  if (!around_) return;
  around_ = false;
  const Ref<Button> buttons[] = {replay_, fast_, share_};
  for (int i = 0; i < 3; ++i) {
    auto& rt = dynamic_cast<RectTransform&>(buttons[i]->transform());
    rt.SetSizeDelta({kButtonWidth, kButtonHeight});
    rt.SetAnchoredPosition({kButtonX[i], 0});
  }
  auto& cap = dynamic_cast<RectTransform&>(captionBack_->transform());
  cap.SetSizeDelta({1000, 110});
  cap.SetAnchoredPosition({0, 0});
  // The fonts were fitted to the other button sizes and must be fitted again.
  FitLabels();
}

void ReplayControls::PlaceAt(RectTransform& rt, const Rect& r) {
  // Screen pixels to the element's own units: the bar's scale and the canvas's.
  const Rect now = ui_build::ScreenRect(rt);
  // The wanted size over the size now on screen gives the factor for sizeDelta, whatever scales
  // lie between. An element 300 units wide that covers 150 pixels and should cover 200 becomes 400
  // units wide.
  const Vector2 size = rt.sizeDelta();
  // An element with no size on screen keeps its own, as the ratio would divide by zero; it is
  // still centred.
  if (now.width > 0 && now.height > 0)
    rt.SetSizeDelta({size.x * r.width / now.width, size.y * r.height / now.height});
  ui_build::CentreAt(rt, {r.x + r.width * 0.5f, r.y + r.height * 0.5f});
}

void ReplayControls::Layout() {
  if (!next_.isAlive())
    if (Ref<ShowNextStage> show = FindObjectOfType<ShowNextStage>(); show && show->ButtonNextStage.isAlive())
      next_ = Ref<RectTransform>(dynamic_cast<RectTransform*>(&show->ButtonNextStage->transform()));
  // Undone before anything is decided, so that each early return below leaves the default row.
  RestoreLayout();
  auto* self = dynamic_cast<RectTransform*>(&transform());
  if (!self || !next_.isAlive() || !next_->gameObject().activeInHierarchy()) return;
  const Rect bar = ui_build::ScreenRect(*self), next = ui_build::ScreenRect(*next_);
  if (!Overlaps(bar, next)) return;
  // The free band both are in: from the board to the safe area's edge, on the side they are.
  const Rect board = ClearOfBoard::BoardOnScreen(), safe = Screen::safeArea();
  if (board.width <= 0) return;
  Rect band = safe;
  const float cx = next.x + next.width * 0.5f, cy = next.y + next.height * 0.5f;
  // y grows upwards. With the safe area from y 40 and the board from y 400, a Next Stage below the
  // board gives a band from 40 to 400, so 360 high. Above and below are tested before the sides.
  if (cy < board.y) {
    band.height = board.y - safe.y;
  } else if (cy > board.y + board.height) {
    band.y = board.y + board.height;
    band.height = safe.y + safe.height - band.y;
  } else if (cx < board.x) {
    band.width = board.x - safe.x;
  } else {
    band.x = board.x + board.width;
    band.width = safe.x + safe.width - band.x;
  }
  PlaceAround(band, next);
}

// Tries three arrangements in turn, each needing less room beside Next Stage than the one before,
// and takes the first that fits. Every rectangle here is in screen pixels; PlaceAt converts them.
void ReplayControls::PlaceAround(const Rect& band, const Rect& next) {
  const float g = std::max(4.0f, next.height * 0.08f);
  const float h = next.height;
  auto& rReplay = dynamic_cast<RectTransform&>(replay_->transform());
  auto& rFast = dynamic_cast<RectTransform&>(fast_->transform());
  auto& rShare = dynamic_cast<RectTransform&>(share_->transform());
  auto& rCaption = dynamic_cast<RectTransform&>(captionBack_->transform());
  // Each room is less two gaps, one at Next Stage and one at the band's edge. It can be negative,
  // which then fails the tests below.
  const float left = next.x - band.x - 2 * g, right = band.x + band.width - (next.x + next.width) - 2 * g;
  const float below = next.y - band.y - 2 * g, above = band.y + band.height - (next.y + next.height) - 2 * g;
  Rect captionAt{band.x + g, next.y + next.height + g, band.width - 2 * g, h * 0.55f}; // the line above Next Stage
  // The left side holds two buttons, so its room is halved. With h 100, g 8, left 400 and right
  // 250 the test is 200 against 90, and the width becomes the least of 180, 196 and 250: 180.
  if (std::min(left / 2, right) >= h * 0.9f) {
    // [Replay][Fast] Next Stage [Share], as tall as Next Stage.
    const float w = std::min({h * 1.8f, (left - g) / 2, right});
    PlaceAt(rFast, {next.x - g - w, next.y, w, h});
    PlaceAt(rReplay, {next.x - 2 * g - 2 * w, next.y, w, h});
    PlaceAt(rShare, {next.x + next.width + g, next.y, w, h});
    // The caption takes the roomier side, above on a tie, if that has at least 0.4 of the height;
    // otherwise it keeps the line set before.
    if (std::max(above, below) >= h * 0.4f) {
      const bool up = above >= below;
      const float ch = std::min(h * 0.7f, up ? above : below);
      captionAt = {band.x + g, up ? next.y + next.height + g : next.y - g - ch, band.width - 2 * g, ch};
    }
  } else if (std::min(left, right) >= h * 1.1f) {
    // Replay over Fast at the left of Next Stage, Share at its right.
    const float w = std::min({h * 2.2f, left, right}), half = (h - g) * 0.5f;
    // The two halves and the gap add up to Next Stage's height: with h 100 and g 8 each is 46
    // high, and Replay begins 54 above the bottom edge.
    PlaceAt(rReplay, {next.x - g - w, next.y + half + g, w, half});
    PlaceAt(rFast, {next.x - g - w, next.y, w, half});
    PlaceAt(rShare, {next.x + next.width + g, next.y, w, h});
    if (std::max(above, below) >= h * 0.4f) {
      const bool up = above >= below;
      const float ch = std::min(h * 0.7f, up ? above : below);
      captionAt = {band.x + g, up ? next.y + next.height + g : next.y - g - ch, band.width - 2 * g, ch};
    }
  } else if (std::max(above, below) >= h * 0.5f) {
    // A row of three above or below Next Stage; the caption on the other side or beside them.
    const bool up = above >= below;
    const float rh = std::min(h, up ? above : below);
    const float y = up ? next.y + next.height + g : next.y - g - rh;
    // Three buttons need four gaps: two between them and one at each edge of the band.
    const float w = std::min(rh * 2.2f, (band.width - 4 * g) / 3);
    // Centres the row, which is 3w + 2g wide. In a band from 0 to 800 with w 200 and g 8 it runs
    // from 92 to 708.
    const float x0 = band.x + band.width * 0.5f - 1.5f * w - g;
    PlaceAt(rReplay, {x0, y, w, rh});
    PlaceAt(rFast, {x0 + w + g, y, w, rh});
    PlaceAt(rShare, {x0 + 2 * (w + g), y, w, rh});
    const float other = up ? below : above;
    // With too little room on the other side, the caption goes beyond the row, further from Next
    // Stage.
    captionAt = other >= h * 0.4f
                    ? Rect{band.x + g, up ? next.y - g - std::min(h * 0.7f, other) : next.y + next.height + g,
                           band.width - 2 * g, std::min(h * 0.7f, other)}
                    : Rect{band.x + g, up ? y + rh + g : y - g - h * 0.55f, band.width - 2 * g, h * 0.55f};
  } else {
    return; // no room: the bar stays where the board's band put it
  }
  PlaceAt(rCaption, captionAt);
  // Set only after the elements have moved, so the return above leaves nothing to undo.
  around_ = true;
  FitLabels();
}

// Call after the buttons change size: the labels were made at size 52 and have to fit their new
// boxes.
void ReplayControls::FitLabels() {
  for (const Ref<Button>& b : {replay_, fast_, share_})
    for (const Ref<Text>& t : b->gameObject().GetComponentsInChildren<Text>()) ui_build::FitFont(*t, 52, 12);
}
