#pragma once
// The stage select screen: a grid of the build's stages, cleared ones marked with their best
// stars, the next one open, later ones locked. Choosing a stage loads it through the stage changer's loading sequence.
// Opened by the main screen's button (OpenButton) or by the ending; Back returns to where it
// was opened from. With an Endless pack in the assets a row of buttons under the grid switches
// to the pack's track (its stages a page at a time, with their own progress) and plays the
// stage of the day.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"
#include "game/Progress.hpp"
#include "game/Track.hpp"

class StageSelect : public eng::Component {
public:
  eng::Ref<eng::GameObject> Panel;   // the screen; hidden while closed
  eng::Ref<eng::RectTransform> Grid; // the tiles are laid out in its rectangle
  eng::Ref<eng::Button> OpenButton;  // on the main screen
  eng::Ref<eng::Button> BackButton;
  int Columns = 5;

  // Shows the screen with fresh tiles; `onBack` runs when Back closes it (empty: nothing).
  void Open(std::function<void()> onBack = {});
  void Close();
  bool isOpen() const { return Panel.isAlive() && Panel->activeSelf(); }
  // Chooses stage `n` as its tile would (nothing for a locked stage).
  void Choose(int stage);
  // The same for a stage of track `t`.
  void Choose(int stage, track::Id t);

  // The track the grid shows; switching rebuilds the tiles (to the Endless track only when there
  // is a pack). Opening shows the track being played, at the page of its stage.
  track::Id showing() const { return showing_; }
  void Show(track::Id t, int page = 0);
  // The Endless track's page shown (0 first); EndlessPage stages a page.
  int page() const { return page_; }
  static constexpr int EndlessPage = 20;
  // Plays the Endless track's stage of the day.
  void PlayToday();
  // The row under the grid (empty without a pack): the other track, today, the pages.
  eng::Ref<eng::Button> trackButton() const { return trackButton_; }
  eng::Ref<eng::Button> todayButton() const { return todayButton_; }
  eng::Ref<eng::Button> previousPageButton() const { return previousButton_; }
  eng::Ref<eng::Button> nextPageButton() const { return nextButton_; }

  struct Tile {
    int stage = 0;
    track::Id track = track::Id::Stages;
    Progress::StageState state = Progress::StageState::Locked;
    int stars = 0; // the best stars shown on a cleared tile (0 to 3)
    eng::Ref<eng::Button> button;
  };
  const std::vector<Tile>& tiles() const { return tiles_; }
  // The ring around the tile of the stage being played (empty: none).
  eng::Ref<eng::RectTransform> currentMark() const { return currentMark_; }

protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnLateFrame() override;

private:
  void Build();
  // The track row at the bottom of `area` (Grid units); returns the height it takes.
  float BuildTrackRow(const eng::Rect& area);
  void ShowLater(track::Id t, int page);
  static void CaptionLines(eng::RectTransform& caption, const std::string& text, float width, float height,
                           int largest, eng::Color ink);
  eng::Ref<eng::RectTransform> currentMark_;
  eng::Vector2 builtSize_{0};
  std::vector<Tile> tiles_;
  std::vector<eng::Ref<eng::GameObject>> tileObjects_;
  std::function<void()> onBack_;
  track::Id showing_ = track::Id::Stages;
  int page_ = 0;
  bool rebuildAsked_ = false;
  eng::Ref<eng::Button> trackButton_, todayButton_, previousButton_, nextButton_;
};
