#pragma once
// The result screen's Replay, Fast and Share buttons, and the caption of a replay.
//
// On an element of an overlay canvas (the bar; a ClearOfBoard before it on the same object keeps
// it off the board). Where Next Stage is shown in the same free band, the buttons go beside it
// ([Replay][Fast] Next Stage [Share]) or, where the band has no room at its sides, in a row above
// or below it; the caption takes what is left of the band, else the line above Next Stage. Once
// the stage is won or lost and its play was recorded, the bar shows Replay (the last play
// again at normal speed), Fast (three frames per shown frame) and Share (the sample share
// button's picture with a text that carries the play as a replay link). While a replay plays,
// the caption says so and that a press ends it; strokes are refused. When it reaches a result
// other than the recorded one, the caption says that plainly.
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"
#include "game/ReplayLink.hpp"
#include "game/StageWatch.hpp"
#include "game/wall/StrokeFilter.hpp"

class ReplayControls : public eng::Component, public IStrokeFilter {
public:
  int FastSpeed = 3;

  // The share's words and link for a record ("My play of stage 3 ... \t wallbreak://replay/...").
  static std::string ShareText(const replay::Record& r);
  // How a record becomes the share's link: null, the `wallbreak://replay/...` link; the web page
  // puts its own address with the replay in its fragment. Raises replay::LinkError.
  using LinkMaker = std::string (*)(const replay::Record&);
  static inline LinkMaker ShareLink = nullptr;
  // The caption for the replay now (empty: none).
  static std::string Caption();

  // What the buttons do.
  void PressReplay(int speed);
  void PressShare();
  bool offered() const; // the buttons are shown
  const eng::Ref<eng::Button>& replayButton() const { return replay_; }
  const eng::Ref<eng::Button>& fastButton() const { return fast_; }
  const eng::Ref<eng::Button>& shareButton() const { return share_; }
  const eng::Ref<eng::Text>& caption() const { return caption_; }

  bool AllowsStroke(const eng::PointerEventData& e) override;

protected:
  void OnCreate() override;
  void OnLateFrame() override;

private:
  void Layout();
  void PlaceAround(const eng::Rect& band, const eng::Rect& next);
  void PlaceAt(eng::RectTransform& rt, const eng::Rect& r);
  void RestoreLayout();
  void FitLabels();
  eng::Ref<eng::Button> MakeButton(const std::string& name, const std::string& label, float x, eng::Color color);
  std::optional<replay::Record> Offered();

  StageWatch watch_;
  eng::Ref<eng::GameObject> row_;
  eng::Ref<eng::Button> replay_, fast_, share_;
  eng::Ref<eng::GameObject> captionBack_;
  eng::Ref<eng::Text> caption_;
  eng::Ref<eng::Canvas> canvas_;
  eng::Ref<eng::RectTransform> next_; // the Next Stage button, looked up once
  bool around_ = false;               // the buttons are placed around Next Stage
};
