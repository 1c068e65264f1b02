#include "game/StageSelect.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.hpp"
#include "game/StageChanger.hpp"
#include "game/StageList.hpp"
#include "game/UiBuild.hpp"
#include "game/wall/EnabledList.hpp"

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
  Build();
}

void StageSelect::Close() {
  onBack_ = {};
  if (Panel.isAlive()) Panel->SetActive(false);
}

void StageSelect::Choose(int stage) {
  if (Progress::StateOf(stage) == Progress::StageState::Locked) return;
  Ref<StageChanger> changer = FindObjectOfType<StageChanger>();
  if (!changer.isAlive()) return;
  if (changer->isLoading()) return; // the tile stays; a later press works
  Close();
  changer->OpenStage(stage);
}

namespace {
// The space nearest the middle of `text` (npos: none).
size_t MiddleSpace(const std::string& text) {
  size_t best = std::string::npos;
  for (size_t i = text.find(' '); i != std::string::npos; i = text.find(' ', i + 1))
    if (best == std::string::npos || std::abs(2 * static_cast<long>(i) - static_cast<long>(text.size())) <
                                         std::abs(2 * static_cast<long>(best) - static_cast<long>(text.size())))
      best = i;
  return best;
}
} // namespace

void StageSelect::Build() {
  for (auto& g : tileObjects_)
    if (g.isAlive()) Object::DestroyImmediate(g);
  tileObjects_.clear();
  tiles_.clear();
  if (!Grid.isAlive()) return;
  const std::vector<int> stages = StageList::Numbers();
  if (stages.empty()) return;
  const Rect area = Grid->rect();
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
  const Color cleared{0.22f, 0.66f, 0.34f, 1}, open{1.0f, 0.72f, 0.18f, 1}, locked{0.42f, 0.45f, 0.5f, 0.9f};
  for (size_t i = 0; i < stages.size(); ++i) {
    const int stage = stages[i];
    const int r = static_cast<int>(i) / cols, c = static_cast<int>(i) % cols;
    RectTransform& rt =
        ui_build::Rect(*Grid, "Stage" + std::to_string(stage), {0, 1},
                       {x0 + static_cast<float>(c) * (w + gap), -static_cast<float>(r) * (h + gap)}, {w, h});
    tileObjects_.push_back(rt.gameObjectRef());
    Tile tile;
    tile.stage = stage;
    tile.state = Progress::StateOf(stage);
    const Color look = tile.state == Progress::StageState::Cleared ? cleared
                       : tile.state == Progress::StageState::Open  ? open
                                                                   : locked;
    tile.button = ui_build::RoundButton(rt, look, 26);
    RectTransform& number = ui_build::Rect(rt, "Number", {0.5f, 1}, {0, -h * 0.05f}, {w, h * 0.46f});
    const Color ink = tile.state == Progress::StageState::Locked ? Color(0.8f, 0.82f, 0.85f, 1) : Color::White();
    ui_build::Label(number, std::to_string(stage), static_cast<int>(h * 0.32f), ink);
    RectTransform& caption = ui_build::Rect(rt, "Caption", {0.5f, 0}, {0, h * 0.05f}, {w - 12, h * 0.44f});
    const std::string name = StageList::Name(stage);
    const bool named = name != "Stage " + std::to_string(stage);
    const std::string text = tile.state == Progress::StageState::Locked ? "locked"
                             : named                                    ? name
                             : tile.state == Progress::StageState::Open ? "play"
                                                                        : "cleared";
    // As large as two lines in the tile allow: a name of 18 letters still fits.
    const int largest = std::max(14, static_cast<int>(h * 0.17f)), smallest = std::max(10, static_cast<int>(h * 0.07f));
    Ref<Text> label = ui_build::Label(caption, text, 1, ink);
    const size_t space = MiddleSpace(text);
    if (ui_build::FitFont(*label, largest, smallest, 1) < largest && space != std::string::npos) {
      // Two centred lines split at a space (the lines of a wrapped label all start at the left).
      Object::DestroyImmediate(label->gameObjectRef());
      const float half = h * 0.22f;
      RectTransform& top = ui_build::Rect(caption, "Line1", {0.5f, 1}, {0, 0}, {w - 12, half});
      RectTransform& bottom = ui_build::Rect(caption, "Line2", {0.5f, 0}, {0, 0}, {w - 12, half});
      Ref<Text> a = ui_build::Label(top, text.substr(0, space), 1, ink);
      Ref<Text> b = ui_build::Label(bottom, text.substr(space + 1), 1, ink);
      const int size = std::min(ui_build::FitFont(*a, largest, smallest), ui_build::FitFont(*b, largest, smallest));
      a->SetFontSize(size);
      b->SetFontSize(size);
    } else {
      ui_build::FitFont(*label, largest, smallest, 2);
    }
    if (tile.state == Progress::StageState::Cleared) {
      RectTransform& tick = ui_build::Rect(rt, "Tick", {1, 1}, {-w * 0.01f, -h * 0.01f}, {h * 0.2f, h * 0.2f});
      ui_build::Label(tick, "\xE2\x9C\x93", static_cast<int>(h * 0.15f), ink); // ✓
    }
    if (tile.state == Progress::StageState::Locked) {
      tile.button->SetInteractable(false);
    } else {
      AddTo(tile.button->OnClickAsObservable().Subscribe([this, stage](const Unit&) { Choose(stage); }),
            rt.gameObject());
    }
    tiles_.push_back(tile);
  }
}
