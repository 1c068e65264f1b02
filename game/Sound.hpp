#pragma once
// The game's sounds: effects made by the program at load time (no sound files), played for
// drawing, the ink running out, a break, the win, the loss and button presses; a mute switch kept in the stored
// preferences; and a short vibration on a break.
#include <map>
#include <string>

#include "engine/audio/Audio.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Reactive.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"
#include "game/StageWatch.hpp"

namespace sound_bank {
constexpr int kSampleRate = 22050;
// The effects by name: "draw", "break", "win", "lose", "button", "inkout", "star1" to "star3".
// Deterministic.
std::map<std::string, eng::AudioClipPtr> Make();
// The volume (0..1) each effect is played at: the win the loudest, every one with room for a
// second sound on top (a break and the loss overlap).
float Volume(const std::string& name);
} // namespace sound_bank

class GameSound : public eng::Component {
public:
  static constexpr const char* kMutedKey = "sound.muted";
  float DrawInterval = 0.07f;   // seconds between two drawing ticks
  float LoseAfterBreak = 0.35f; // seconds from a break to the loss's notes (the crash rings first)

  static bool Muted();
  // Stored at once (the atomic save).
  static void SetMuted(bool on);
  const eng::AudioClipPtr& Clip(const std::string& name) const;

protected:
  void OnCreate() override;
  void OnLateFrame() override;
  void OnDestroyed() override;

private:
  void Play(const std::string& name);
  StageWatch watch_;
  std::map<std::string, eng::AudioClipPtr> clips_;
  eng::DisposablePtr presses_;
  float lastDraw_ = -1e9f;
  float lastBreak_ = -1e9f;
  float loseAt_ = -1; // unscaled time the loss's notes are due; < 0: none
};

// A button that switches the sound on and off; its label follows the state.
class SoundToggle : public eng::Component {
public:
  eng::Ref<eng::Text> Label;

protected:
  void OnCreate() override;

private:
  void Show();
};

// A short vibration (the vibration service) whenever a target breaks or the ink runs out.
class BreakHaptics : public eng::Component {
public:
  int pulses() const { return pulses_; }

protected:
  void OnLateFrame() override;

private:
  StageWatch watch_;
  int pulses_ = 0;
};
