#include "game/ReplayControls.hpp"

#include <cstdio>

#include "engine/core/Log.hpp"
#include "game/Banner.hpp"
#include "game/Replays.hpp"
#include "game/StageChanger.hpp"
#include "game/UiBuild.hpp"
#include "services/SampleButtonShare.hpp"
#include "services/SocialShare.hpp"
#include "toolkit/RectTransformExtension.hpp"
#include "toolkit/RoundRect.hpp"

using namespace eng;

namespace {
std::string Seconds(uint32_t frames) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f s", static_cast<double>(frames) / 60.0);
  return buf;
}
const char* Outcome(replay::Result r) {
  return r == replay::Result::Win ? "won" : r == replay::Result::Lose ? "lost" : "undecided";
}
} // namespace

std::string ReplayControls::ShareText(const replay::Record& r) {
  return "My play of stage " + std::to_string(r.stage) + " in Wallbreak: " + Outcome(r.result) + " after " +
         Seconds(r.resultFrame) + ". Watch it:";
}

std::string ReplayControls::Caption() {
  Replays* rep = Replays::Find();
  if (!rep || rep->phase() == Replays::Phase::Idle) return "";
  const replay::Record& r = rep->playing();
  if (rep->active())
    return std::string("Replay") + (rep->speed() > 1 ? " x" + std::to_string(rep->speed()) : "") +
           ": press anywhere to end";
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
    Log::Error("ReplayControls: its object has no RectTransform; no replay buttons");
    return;
  }
  RectTransform& row = ui_build::Rect(*self, "ReplayButtons", {0.5f, 0}, {0, 0}, {1000, 120});
  row_ = row.gameObjectRef();
  replay_ = MakeButton("ButtonReplay", "Replay", -340, Color(0.2f, 0.45f, 0.8f, 0.95f));
  fast_ = MakeButton("ButtonReplayFast", "Fast", 0, Color(0.2f, 0.45f, 0.8f, 0.95f));
  share_ = MakeButton("ButtonShare", "Share", 340, Color(0.55f, 0.3f, 0.75f, 0.95f));
  AddTo(replay_->OnClickAsObservable().Subscribe([this](const Unit&) { PressReplay(1); }), *this);
  AddTo(fast_->OnClickAsObservable().Subscribe([this](const Unit&) { PressReplay(FastSpeed); }), *this);
  AddTo(share_->OnClickAsObservable().Subscribe([this](const Unit&) { PressShare(); }), *this);
  RectTransform& back = ui_build::Rect(*self, "ReplayCaption", {0.5f, 1}, {0, 0}, {1000, 110});
  Ref<Quorvel::RoundRect> g = back.gameObject().AddComponent<Quorvel::RoundRect>();
  g->Round = 40;
  g->SetColor(Color(0.08f, 0.1f, 0.2f, 0.8f));
  g->raycastTarget = false;
  caption_ = ui_build::Label(back, "", 40, Color(1, 0.95f, 0.6f, 1));
  captionBack_ = back.gameObjectRef();
  row.gameObject().SetActive(false);
  back.gameObject().SetActive(false);
}

Ref<Button> ReplayControls::MakeButton(const std::string& name, const std::string& label, float x, Color color) {
  RectTransform& rt = ui_build::Rect(row_->transform(), name, {0.5f, 0.5f}, {x, 0}, {300, 120});
  rt.SetPivot({0.5f, 0.5f});
  rt.SetAnchoredPosition({x, 0});
  Ref<Button> b = ui_build::RoundButton(rt, color);
  ui_build::Label(rt, label, 52, Color(1, 1, 1, 1));
  return b;
}

std::optional<replay::Record> ReplayControls::Offered() {
  Replays* rep = Replays::Find();
  if (!rep) return std::nullopt;
  if (rep->phase() == Replays::Phase::Finished) return rep->playing();
  if (rep->phase() != Replays::Phase::Idle) return std::nullopt;
  return rep->lastOf(watch_.changer().isAlive() ? watch_.changer()->stageNo() : 0);
}

bool ReplayControls::offered() const { return row_.isAlive() && row_->activeSelf(); }

void ReplayControls::PressReplay(int speed) {
  if (std::optional<replay::Record> r = Offered()) Replays::Get().Play(*r, speed);
}

void ReplayControls::PressShare() {
  std::optional<replay::Record> r = Offered();
  if (!r) return;
  std::string link;
  try {
    link = replay::EncodeLink(*r);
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
  Rect area;
  if (rt && Quorvel::RectTransformExtension::GetRootCanvas(*rt, canvas_).isAlive())
    area = Quorvel::SampleButtonShare::ShareRect(*rt, *canvas_);
  Quorvel::SocialShare::Share([](Quorvel::SocialShare::SocialResult) {}, [] {}, area, ShareText(*r), link, picture);
}

bool ReplayControls::AllowsStroke(const PointerEventData&) {
  Replays* rep = Replays::Find();
  return !rep || !rep->active();
}

void ReplayControls::OnLateFrame() {
  const StageFrameEvents ev = watch_.Poll();
  if (!row_.isAlive()) return;
  const bool decided = ev.state == GameManager::State::Win || ev.state == GameManager::State::Lose;
  const bool covered = MainScreenCovered();
  const bool offer = decided && !covered && Offered().has_value();
  if (row_->activeSelf() != offer) row_->SetActive(offer);
  const std::string text = covered ? "" : Caption();
  const bool show = !text.empty();
  if (captionBack_->activeSelf() != show) captionBack_->SetActive(show);
  if (show && caption_.isAlive() && caption_->text() != text) {
    caption_->SetText(text);
    ui_build::FitFont(*caption_, 40, 22, 2);
  }
}
