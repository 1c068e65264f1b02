/*
 * Tells the engine's type registry which component types the game has and puts the replay system
 * into the standard system table. Each Add ties a string name to a C++ type, and each Field in its
 * chain ties a field name to a member pointer of that type. RegisterGameTypes is the outer call:
 * it runs RegisterTypes, then the auto tiling registration, and then sets up the systems, where
 * the engine's own come first because the replays are placed relative to one of them by name.
 */
#include "game/Register.hpp"

#include "engine/EngineSystems.hpp"
#include "engine/core/Registry.hpp"
#include "game/Banner.hpp"
#include "game/BoardCameraFit.hpp"
#include "game/BreakMarker.hpp"
#include "game/ClearOfBoard.hpp"
#include "game/DelayCountdown.hpp"
#include "game/Ending.hpp"
#include "game/GameManager.hpp"
#include "game/HintButton.hpp"
#include "game/ReplayControls.hpp"
#include "game/Replays.hpp"
#include "game/InkMeter.hpp"
#include "game/LandscapeLayout.hpp"
#include "game/MenuPause.hpp"
#include "game/Progress.hpp"
#include "game/Sound.hpp"
#include "game/StageChanger.hpp"
#include "game/StageObjects.hpp"
#include "game/StageResult.hpp"
#include "game/StageSelect.hpp"
#include "game/Stars.hpp"
#include "game/StrokeGuard.hpp"
#include "game/wall/AutoTiling.hpp"
#include "game/wall/WallManager.hpp"
#include "game/wall/WallTypes.hpp"

namespace game_module {

// Stage objects and wall types register through their own functions; the rest are added here one
// by one. A new component needs its include above and an Add here, plus a Field for each member
// that is to be reached by name.
void RegisterTypes() {
  RegisterStageObjectTypes();
  RegisterWallTypes();
  // A reference to the shared registry, so what is added through r stays after the function
  // returns.
  auto& r = eng::TypeRegistry::Get();
  r.Add<GameManager>("GameManager").Field("WallManager", &GameManager::WallManager);
  r.Add<StageSceneManager>("StageSceneManager").Field("Hanabi", &StageSceneManager::Hanabi);
  // Without a Field call, only the type's name is registered here and none of its members.
  r.Add<StageChanger>("StageChanger");
  r.Add<ShowGameOver>("ShowGameOver").Field("Target", &ShowGameOver::Target);
  r.Add<ShowNextStage>("ShowNextStage").Field("ButtonNextStage", &ShowNextStage::ButtonNextStage);
  r.Add<ButtonRestart>("ButtonRestart");

  // The finished game around the stage play: progress, the stage select, the ending, the
  // payoff, the input guard, sound and vibration, the camera fit.
  r.Add<ProgressKeeper>("ProgressKeeper");
  r.Add<StrokeGuard>("StrokeGuard").Field("SettleSeconds", &StrokeGuard::SettleSeconds);
  r.Add<NextStageSync>("NextStageSync");
  r.Add<StageTitle>("StageTitle").Field("Label", &StageTitle::Label);
  r.Add<FirstStageHint>("FirstStageHint").Field("Target", &FirstStageHint::Target);
  r.Add<ClearBanner>("ClearBanner")
      .Field("Target", &ClearBanner::Target)
      .Field("Subtitle", &ClearBanner::Subtitle)
      .Field("PopSeconds", &ClearBanner::PopSeconds)
      .Field("TopClearance", &ClearBanner::TopClearance);
  // ClearBanner has a PopSeconds too; the two stay apart because each is tied to its own type's
  // member pointer.
  r.Add<ClearStars>("ClearStars")
      .Field("Row", &ClearStars::Row)
      .Field("FirstAfter", &ClearStars::FirstAfter)
      .Field("Interval", &ClearStars::Interval)
      .Field("PopSeconds", &ClearStars::PopSeconds);
  r.Add<FireworksShow>("FireworksShow").Field("Shells", &FireworksShow::Shells);
  r.Add<StageSelect>("StageSelect")
      .Field("Panel", &StageSelect::Panel)
      .Field("Grid", &StageSelect::Grid)
      .Field("OpenButton", &StageSelect::OpenButton)
      .Field("BackButton", &StageSelect::BackButton)
      .Field("Columns", &StageSelect::Columns);
  r.Add<Ending>("Ending")
      .Field("Panel", &Ending::Panel)
      .Field("NextStageButton", &Ending::NextStageButton)
      .Field("PlayAgainButton", &Ending::PlayAgainButton)
      .Field("StageSelectButton", &Ending::StageSelectButton)
      .Field("Select", &Ending::Select)
      .Field("Summary", &Ending::Summary);
  r.Add<GameSound>("GameSound").Field("DrawInterval", &GameSound::DrawInterval);
  r.Add<SoundToggle>("SoundToggle").Field("Label", &SoundToggle::Label);
  r.Add<BreakHaptics>("BreakHaptics");
  r.Add<BoardCameraFit>("BoardCameraFit")
      .Field("Camera", &BoardCameraFit::Camera)
      .Field("TopBar", &BoardCameraFit::TopBar)
      .Field("TopBand", &BoardCameraFit::TopBand)
      .Field("BottomBand", &BoardCameraFit::BottomBand)
      .Field("Margin", &BoardCameraFit::Margin)
      .Field("Aside", &BoardCameraFit::Aside);

  // What the player sees of what happened: the wall left, the cause of a loss, late walkers,
  // hints, the pause under a menu, the panels kept off the board, the wide-screen layout.
  r.Add<InkMeter>("InkMeter")
      .Field("Bar", &InkMeter::Bar)
      .Field("Fill", &InkMeter::Fill)
      .Field("Label", &InkMeter::Label)
      .Field("FlashSeconds", &InkMeter::FlashSeconds);
  r.Add<BreakMarker>("BreakMarker").Field("Seconds", &BreakMarker::Seconds).Field("Size", &BreakMarker::Size);
  r.Add<DelayCountdown>("DelayCountdown").Field("Above", &DelayCountdown::Above).Field("Size", &DelayCountdown::Size);
  r.Add<ReplayControls>("ReplayControls").Field("FastSpeed", &ReplayControls::FastSpeed);
  // Only the button and the tuning values are listed; the loss count and the hint level are
  // private state that starts at 0.
  r.Add<HintButton>("HintButton")
      .Field("Button", &HintButton::Button)
      .Field("LossesBefore", &HintButton::LossesBefore)
      .Field("Spacing", &HintButton::Spacing)
      .Field("DotSize", &HintButton::DotSize);
  // MenuPause has no public data, so there is no field to list.
  r.Add<MenuPause>("MenuPause");
  r.Add<ClearOfBoard>("ClearOfBoard")
      .Field("Target", &ClearOfBoard::Target)
      .Field("When", &ClearOfBoard::When)
      .Field("Above", &ClearOfBoard::Above)
      .Field("Order", &ClearOfBoard::Order)
      .Field("MinScale", &ClearOfBoard::MinScale)
      .Field("Gap", &ClearOfBoard::Gap);
  // A rectangle left unset is skipped by the layout, which tests each one before it is saved or
  // moved.
  r.Add<LandscapeLayout>("LandscapeLayout")
      .Field("TopBar", &LandscapeLayout::TopBar)
      .Field("SoundButton", &LandscapeLayout::SoundButton)
      .Field("SelectTitle", &LandscapeLayout::SelectTitle)
      .Field("SelectBack", &LandscapeLayout::SelectBack)
      .Field("SelectGrid", &LandscapeLayout::SelectGrid)
      .Field("TopBarScale", &LandscapeLayout::TopBarScale);
}

void RegisterGameTypes() {
  RegisterTypes();
  RegisterAutoTilingType();
  // The replays watch every stage: after the event system has handed out the points, before
  // the draw phase.
  eng::AddEngineSystemsToStandard();
  eng::SystemTable& systems = eng::SystemTable::Standard();
  // The Find test keeps a second call from inserting Replays twice. The insert names "Renderer" as
  // the place to go before, so the engine's systems have to be in the table by now.
  if (!systems.Find(typeid(Replays))) systems.InsertBefore<Replays>("Renderer", "Replays");
}

} // namespace game_module
