#include "game/StageSelect.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/core/RunningEngine.hpp"
#include "engine/core/SceneQueries.hpp"
#include "game/Endless.hpp"
#include "game/StageChanger.hpp"
#include "game/StageList.hpp"
#include "game/Stars.hpp"
#include "game/UiBuild.hpp"
#include "game/wall/EnabledList.hpp"
#include "toolkit/RoundRect.hpp"

using namespace eng;

void StageSelect::OnEnable() { EnabledList<StageSelect>::Join(this); }
void StageSelect::OnDisable() { EnabledList<StageSelect>::Leave(this); }

void StageSelect::OnCreate() {
  if (OpenButton.isAlive()) AddTo(OpenButton->OnClickAsObservable().Subscribe([this](const Unit&) { Open(); }), *this);
  if (BackButton.isAlive())
    AddTo(BackButton->OnClickAsObservable().Subscribe([this](const Unit&) {
      std::function<void()> back = std::move(onBack_);
      Close();
      if (back) back();
    }),
          *this);
}

void StageSelect::Open(std::function<void()> onBack) {
  onBack_ = std::move(onBack);
  if (!Panel.isAlive()) return;
  Panel->SetActive(true);
  // The track being played, at the page of its stage.
  Ref<StageChanger> changer = FindObjectOfType<StageChanger>();
  if (changer.isAlive() && changer->track() == track::Id::Endless)
    Show(track::Id::Endless, (changer->stageNo() - 1) / EndlessPage);
  else
    Show(track::Id::Stages);
}

void StageSelect::Show(track::Id t, int page) {
  const int count = endless::Count();
  showing_ = count > 0 ? t : track::Id::Stages;
  const int pages = std::max(1, (count + EndlessPage - 1) / EndlessPage);
  page_ = showing_ == track::Id::Endless ? std::clamp(page, 0, pages - 1) : 0;
  if (isOpen()) Build();
}

void StageSelect::ShowLater(track::Id t, int page) {
  // The row's own buttons go with the tiles: they are made again outside the frame loop's walk.
  ScheduleOnRunningEngine([self = Ref<StageSelect>(this), t, page] {
    if (StageSelect* s = self.TryGet()) s->Show(t, page);
  });
}

void StageSelect::PlayToday() {
  const int today = endless::StageOfToday();
  if (today > 0) Choose(today, track::Id::Endless);
}

void StageSelect::Close() {
  onBack_ = {};
  if (Panel.isAlive()) Panel->SetActive(false);
}

void StageSelect::Choose(int stage) { Choose(stage, track::Id::Stages); }

void StageSelect::Choose(int stage, track::Id t) {
  const Progress::StageState state = t == track::Id::Endless ? endless::StateOf(stage) : Progress::StateOf(stage);
  if (state == Progress::StageState::Locked) return;
  if (t == track::Id::Endless && (stage < 1 || stage > endless::Count())) return;
  Ref<StageChanger> changer = FindObjectOfType<StageChanger>();
  if (!changer.isAlive()) return;
  if (changer->isLoading()) return; // the tile stays; a later press works
  Close();
  changer->OpenStage(stage, t);
}

namespace {
// Below this a caption is not drawn: its text could not be read (pixels on the screen).
constexpr float kSmallestCaptionPixels = 11;

// The largest font size from `largest` down at which `line` fits `label`'s rectangle on one line.
int OneLine(Text& label, int largest) { return ui_build::FitFont(label, largest, 1, 1); }
} // namespace

void StageSelect::CaptionLines(RectTransform& caption, const std::string& text, float width, float height,
                               int largest, Color ink) {
  // The candidates: the whole text on one line, or two lines split at each space.
  std::vector<size_t> splits{std::string::npos};
  for (size_t i = text.find(' '); i != std::string::npos; i = text.find(' ', i + 1)) splits.push_back(i);
  RectTransform& probeRect = ui_build::Rect(caption, "Probe", {0.5f, 0.5f}, {0, 0}, {width, height * 0.5f});
  Ref<Text> probe = ui_build::Label(probeRect, "", 1, ink);
  size_t best = std::string::npos;
  int bestSize = 0;
  for (size_t split : splits) {
    int size = 0;
    if (split == std::string::npos) {
      probeRect.SetSizeDelta({width, height});
      probe->SetText(text);
      size = OneLine(*probe, largest);
    } else {
      probeRect.SetSizeDelta({width, height * 0.5f});
      probe->SetText(text.substr(0, split));
      size = OneLine(*probe, largest);
      probe->SetText(text.substr(split + 1));
      size = std::min(size, OneLine(*probe, largest));
    }
    if (size > bestSize) {
      bestSize = size;
      best = split;
    }
  }
  Object::DestroyImmediate(probeRect.gameObjectRef());
  // A caption drawn smaller than a player can read is left out (a small window with many stages):
  // the tile keeps its number.
  const Rect units = caption.rect();
  const float pixelsPerUnit = units.height > 0 ? ui_build::ScreenRect(caption).height / units.height : 1;
  if (static_cast<float>(bestSize) * pixelsPerUnit < kSmallestCaptionPixels) return;
  if (best == std::string::npos) {
    ui_build::Label(caption, text, bestSize, ink);
    return;
  }
  // Two centred lines (the lines of a wrapped label all start at the left).
  RectTransform& top = ui_build::Rect(caption, "Line1", {0.5f, 1}, {0, 0}, {width, height * 0.5f});
  RectTransform& bottom = ui_build::Rect(caption, "Line2", {0.5f, 0}, {0, 0}, {width, height * 0.5f});
  ui_build::Label(top, text.substr(0, best), bestSize, ink);
  ui_build::Label(bottom, text.substr(best + 1), bestSize, ink);
}

void StageSelect::OnLateFrame() {
  // The screen turned or was resized while open: lay the tiles out again for the new grid.
  if (!isOpen() || !Grid.isAlive()) return;
  const Rect area = Grid->rect();
  if (rebuildAsked_ || (std::abs(area.width - builtSize_.x) <= 0.5f && std::abs(area.height - builtSize_.y) <= 0.5f))
    return;
  // The tiles are made again outside the frame loop's walk (they cannot go at once inside it).
  rebuildAsked_ = true;
  ScheduleOnRunningEngine([self = Ref<StageSelect>(this)] {
    StageSelect* s = self.TryGet();
    if (!s) return;
    s->rebuildAsked_ = false;
    if (s->isOpen()) s->Build();
  });
}

void StageSelect::Build() {
  for (auto& g : tileObjects_)
    if (g.isAlive()) Object::DestroyImmediate(g);
  tileObjects_.clear();
  tiles_.clear();
  trackButton_ = todayButton_ = previousButton_ = nextButton_ = {};
  if (!Grid.isAlive()) return;
  const track::Id shown = showing_;
  std::vector<int> stages;
  if (shown == track::Id::Endless) {
    const int count = endless::Count();
    for (int n = page_ * EndlessPage + 1; n <= std::min(count, (page_ + 1) * EndlessPage); ++n) stages.push_back(n);
  } else {
    stages = StageList::Numbers();
  }
  if (Transform* frame = Grid->transform().parent())
    for (int i = 0; i < frame->childCount(); ++i)
      if (Ref<Text> title = frame->GetChild(i).gameObject().GetComponent<Text>();
          title.isAlive() && frame->GetChild(i).gameObject().name() == "Title")
        title->SetText(shown == track::Id::Endless ? "Endless" : "Stages");
  Rect area = Grid->rect();
  builtSize_ = Vector2(area.width, area.height);
  const float row = BuildTrackRow(area);
  area.height -= row;
  if (stages.empty()) return;
  const float gap = 18;
  const int count = static_cast<int>(stages.size());
  // At least Columns columns; more when that gives bigger tiles (a wide screen).
  int cols = std::max(1, Columns);
  float w = 0, h = 0;
  for (int c = cols; c <= std::max(cols, count); ++c) {
    const int r = (count + c - 1) / c;
    const float cw = (area.width - gap * static_cast<float>(c - 1)) / static_cast<float>(c);
    const float ch = std::min(cw * 1.15f, (area.height - gap * static_cast<float>(r - 1)) / static_cast<float>(r));
    if (std::min(cw, ch / 1.15f) <= std::min(w, h / 1.15f)) continue;
    cols = c;
    w = std::min(cw, ch / 0.8f); // no wider than a little over its height
    h = ch;
  }
  const float x0 = 0.5f * (area.width - (static_cast<float>(cols) * w + static_cast<float>(cols - 1) * gap));
  Ref<StageChanger> changer = FindObjectOfType<StageChanger>();
  const int current = changer.isAlive() && changer->track() == shown ? changer->stageNo() : 0;
  currentMark_ = {};
  const Color cleared{0.22f, 0.66f, 0.34f, 1}, open{1.0f, 0.72f, 0.18f, 1}, locked{0.42f, 0.45f, 0.5f, 1};
  for (size_t i = 0; i < stages.size(); ++i) {
    const int stage = stages[i];
    const int r = static_cast<int>(i) / cols, c = static_cast<int>(i) % cols;
    const Vector2 at(x0 + static_cast<float>(c) * (w + gap), -static_cast<float>(r) * (h + gap));
    if (stage == current) {
      // The stage being played: a white ring around its tile (drawn first, so under it).
      const float ring = std::min(8.0f, gap * 0.45f);
      RectTransform& mark = ui_build::Rect(*Grid, "Current", {0, 1}, at + Vector2(-ring, ring), {w + 2 * ring, h + 2 * ring});
      ui_build::Spot(mark, "Ring", 1, Color::White());
      if (auto* spot = dynamic_cast<RectTransform*>(&mark.GetChild(0))) {
        spot->SetAnchors({0, 0}, {1, 1});
        spot->SetSizeDelta({0, 0});
        spot->SetAnchoredPosition({0, 0});
        if (Ref<Quorvel::RoundRect> g = spot->gameObject().GetComponent<Quorvel::RoundRect>()) g->Round = 26 + ring;
      }
      tileObjects_.push_back(mark.gameObjectRef());
      currentMark_ = Ref<RectTransform>(&mark);
    }
    RectTransform& rt = ui_build::Rect(*Grid, (shown == track::Id::Endless ? "Endless" : "Stage") + std::to_string(stage),
                                       {0, 1}, at, {w, h});
    tileObjects_.push_back(rt.gameObjectRef());
    Tile tile;
    tile.stage = stage;
    tile.track = shown;
    tile.state = shown == track::Id::Endless ? endless::StateOf(stage) : Progress::StateOf(stage);
    // The stage of the day, while not cleared, in the Today button's colour.
    const bool today = shown == track::Id::Endless && stage == endless::StageOfToday();
    const Color look = tile.state == Progress::StageState::Cleared ? cleared
                       : today                                     ? Color(0.55f, 0.3f, 0.75f, 1)
                       : tile.state == Progress::StageState::Open  ? open
                                                                   : locked;
    tile.button = ui_build::RoundButton(rt, look, 26);
    // The number at the top, the best stars under it (a cleared stage), the caption at the bottom.
    RectTransform& number = ui_build::Rect(rt, "Number", {0.5f, 1}, {0, -h * 0.03f}, {w, h * 0.33f});
    const Color ink = tile.state == Progress::StageState::Locked ? Color(0.8f, 0.82f, 0.85f, 1) : Color::White();
    ui_build::Label(number, std::to_string(stage), static_cast<int>(h * 0.27f), ink);
    if (tile.state == Progress::StageState::Cleared) {
      tile.stars = shown == track::Id::Endless ? endless::BestStars(stage) : Progress::BestStars(stage);
      RectTransform& row = ui_build::Rect(rt, "Stars", {0.5f, 1}, {0, -h * 0.36f}, {std::min(w - 12, h * 0.75f), h * 0.19f});
      BuildStarRow(row, tile.stars, std::max(6, static_cast<int>(h * 0.19f * 0.75f)));
    }
    RectTransform& caption = ui_build::Rect(rt, "Caption", {0.5f, 0}, {0, h * 0.05f}, {w - 12, h * 0.39f});
    const std::string name = StageList::Name(stage, shown);
    const bool named = name != (shown == track::Id::Endless ? "Endless " : "Stage ") + std::to_string(stage);
    const std::string text = tile.state == Progress::StageState::Locked ? "locked"
                             : named                                    ? name
                             : tile.state == Progress::StageState::Open ? "play"
                                                                        : "cleared";
    // As large as the tile allows, on one line or two split at a space, never inside a word: the
    // split (or none) that gives the largest font wins.
    const int largest = std::max(14, static_cast<int>(h * 0.17f));
    CaptionLines(caption, text, w - 12, h * 0.39f, largest, ink);
    if (tile.state == Progress::StageState::Cleared) {
      // A tick in a dark badge in the corner: readable on the green.
      const float d = h * 0.3f;
      RectTransform& badge = ui_build::Spot(rt, "Tick", d, Color(0.04f, 0.26f, 0.1f, 1));
      badge.SetAnchors({1, 1}, {1, 1});
      badge.SetPivot({1, 1});
      badge.SetAnchoredPosition({-h * 0.04f, -h * 0.04f});
      ui_build::Label(badge, "\xE2\x9C\x93", static_cast<int>(d * 0.72f), Color(1, 0.95f, 0.6f, 1)); // ✓
    }
    if (tile.state == Progress::StageState::Locked) {
      tile.button->SetInteractable(false);
    } else {
      AddTo(tile.button->OnClickAsObservable().Subscribe([this, stage, shown](const Unit&) { Choose(stage, shown); }),
            rt.gameObject());
    }
    tiles_.push_back(tile);
  }
}

float StageSelect::BuildTrackRow(const Rect& area) {
  const int count = endless::Count();
  if (count <= 0) return 0;
  // One row of buttons along the grid's bottom: the other track and today's stage, and on the
  // Endless track the pages before and after.
  const float gap = 18;
  const float height = std::min(120.0f, std::max(60.0f, area.height * 0.12f));
  const bool paged = showing_ == track::Id::Endless && count > EndlessPage;
  struct Item {
    std::string label;
    Ref<Button>* keep;
    std::function<void()> act;
    bool on;
  };
  const int pages = (count + EndlessPage - 1) / EndlessPage;
  std::vector<Item> items;
  if (paged)
    items.push_back({"\xE2\x80\xB9", &previousButton_, [this] { ShowLater(track::Id::Endless, page_ - 1); }, page_ > 0});
  if (showing_ == track::Id::Endless)
    items.push_back({"Stages", &trackButton_, [this] { ShowLater(track::Id::Stages, 0); }, true});
  else
    items.push_back({"Endless", &trackButton_, [this] { ShowLater(track::Id::Endless, (endless::FirstUncleared() - 1) / EndlessPage); }, true});
  items.push_back({"Today", &todayButton_, [this] { PlayToday(); }, true});
  if (paged)
    items.push_back({"\xE2\x80\xBA", &nextButton_, [this] { ShowLater(track::Id::Endless, page_ + 1); }, page_ + 1 < pages});
  const float n = static_cast<float>(items.size());
  const float w = std::min(380.0f, (area.width - gap * (n - 1)) / n);
  float x = 0.5f * (area.width - (n * w + (n - 1) * gap));
  const Color look{0.3f, 0.34f, 0.45f, 0.95f}, endlessLook{0.55f, 0.3f, 0.75f, 1};
  for (Item& item : items) {
    RectTransform& rt = ui_build::Rect(*Grid, "Track" + item.label, {0, 0}, {x, 0}, {w, height});
    rt.SetPivot({0, 0});
    rt.SetAnchoredPosition({x, 0});
    tileObjects_.push_back(rt.gameObjectRef());
    const bool accent = item.label == "Endless" || item.label == "Today";
    Ref<Button> b = ui_build::RoundButton(rt, accent ? endlessLook : look, 28);
    RectTransform& label = ui_build::Rect(rt, "Label", {0.5f, 0.5f}, {0, 0}, {w - 16, height});
    Ref<Text> text = ui_build::Label(label, item.label, static_cast<int>(height * 0.45f),
                                     item.on ? Color::White() : Color(0.6f, 0.62f, 0.66f, 1));
    ui_build::FitFont(*text, static_cast<int>(height * 0.45f), 8);
    b->SetInteractable(item.on);
    if (item.on) AddTo(b->OnClickAsObservable().Subscribe([act = item.act](const Unit&) { act(); }), rt.gameObject());
    *item.keep = b;
    x += w + gap;
  }
  return height + gap;
}
