#include "game/Sound.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Prefs.hpp"
#include "engine/core/RunningEngine.hpp"
#include "engine/core/Time.hpp"
#include "engine/input/EventSystem.hpp"
#include "services/Vibrate.hpp"

using namespace eng;

namespace sound_bank {
namespace {

constexpr float kTwoPi = 6.2831853f;

std::vector<float> Silence(float seconds) {
  return std::vector<float>(static_cast<size_t>(seconds * static_cast<float>(kSampleRate)), 0.0f);
}

// Plain noise from a fixed seed, so the effects are the same in every run.
struct Noise {
  uint32_t s = 0x12345678u;
  float operator()() {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / static_cast<float>(1u << 23) - 1.0f;
  }
};

// A tone of `freq` Hz with a soft attack and an exponential decay, added at `at` seconds.
void AddTone(std::vector<float>& out, float at, float seconds, float freq, float gain, float decay,
             float harmonics = 0.3f) {
  const size_t start = static_cast<size_t>(at * kSampleRate);
  const size_t n = static_cast<size_t>(seconds * kSampleRate);
  for (size_t i = 0; i < n && start + i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kSampleRate;
    const float env = std::min(1.0f, t / 0.004f) * std::exp(-t * decay);
    const float ph = kTwoPi * freq * t;
    out[start + i] += gain * env * (std::sin(ph) + harmonics * std::sin(2 * ph) + harmonics * 0.5f * std::sin(3 * ph));
  }
}

std::vector<float> Draw() {
  // A soft chalk scratch: band-passed noise, 45 ms.
  std::vector<float> out = Silence(0.045f);
  Noise noise;
  float lp = 0, prev = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kSampleRate;
    lp += 0.35f * (noise() - lp);
    const float hp = lp - prev;
    prev = lp;
    out[i] = 0.9f * hp * std::min(1.0f, t / 0.005f) * std::exp(-t * 60);
  }
  return out;
}

std::vector<float> Break() {
  // A crash: a falling thump and a burst of noise with shards ringing in it.
  std::vector<float> out = Silence(0.5f);
  Noise noise;
  float lp = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kSampleRate;
    const float thump = std::sin(kTwoPi * (110 - 60 * t) * t) * std::exp(-t * 14);
    lp += 0.5f * (noise() - lp);
    out[i] = 0.55f * thump + 0.5f * lp * std::exp(-t * 9);
  }
  AddTone(out, 0.01f, 0.3f, 1870, 0.08f, 18, 0);
  AddTone(out, 0.03f, 0.3f, 2630, 0.06f, 22, 0);
  return out;
}

std::vector<float> Win() {
  // A bright rising arpeggio (C, E, G, C) with the last note held.
  std::vector<float> out = Silence(1.0f);
  const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
  for (int i = 0; i < 4; ++i)
    AddTone(out, 0.1f * static_cast<float>(i), i == 3 ? 0.8f : 0.35f, notes[i], 0.22f, i == 3 ? 3.5f : 7);
  AddTone(out, 0.3f, 0.7f, 1318.5f, 0.08f, 4);
  return out;
}

std::vector<float> Lose() {
  // Two falling notes, a little dull.
  std::vector<float> out = Silence(0.8f);
  AddTone(out, 0.0f, 0.35f, 392.0f, 0.25f, 5, 0.6f);
  AddTone(out, 0.22f, 0.58f, 311.1f, 0.25f, 4, 0.6f);
  return out;
}

std::vector<float> InkOut() {
  // The pen running dry: two short low buzzes, the second lower.
  std::vector<float> out = Silence(0.3f);
  AddTone(out, 0.0f, 0.12f, 220.0f, 0.3f, 18, 0.8f);
  AddTone(out, 0.13f, 0.16f, 165.0f, 0.3f, 16, 0.8f);
  return out;
}

std::vector<float> Star(float freq) {
  // A short bell: a bright note with a fifth above it, ringing out.
  std::vector<float> out = Silence(0.45f);
  AddTone(out, 0.0f, 0.45f, freq, 0.2f, 7, 0.15f);
  AddTone(out, 0.0f, 0.3f, freq * 1.5f, 0.07f, 12, 0);
  return out;
}

std::vector<float> ButtonPress() {
  std::vector<float> out = Silence(0.05f);
  AddTone(out, 0, 0.05f, 1250, 0.3f, 70, 0.1f);
  return out;
}

} // namespace

std::map<std::string, AudioClipPtr> Make() {
  std::map<std::string, AudioClipPtr> m;
  auto add = [&](const char* name, std::vector<float> s) {
    m[name] = std::make_shared<AudioClip>(name, std::move(s), kSampleRate);
  };
  add("draw", Draw());
  add("break", Break());
  add("win", Win());
  add("lose", Lose());
  add("button", ButtonPress());
  add("inkout", InkOut());
  // One a star as the banner lights them, each a step higher.
  add("star1", Star(880.0f));
  add("star2", Star(1108.73f));
  add("star3", Star(1318.51f));
  return m;
}

float Volume(const std::string& name) {
  // Measured on the effects above (loudest 50 ms, RMS): draw -30 dB, button -27 dB, break -10 dB,
  // lose -14 dB, win -15 dB at full volume; the crash is brought below the win.
  static const std::map<std::string, float> levels = {
      {"draw", 0.5f}, {"button", 0.7f}, {"break", 0.5f}, {"lose", 0.8f}, {"win", 1.0f}, {"inkout", 0.8f},
      {"star1", 0.6f}, {"star2", 0.6f}, {"star3", 0.6f}};
  auto it = levels.find(name);
  return it == levels.end() ? 1.0f : it->second;
}

} // namespace sound_bank

bool GameSound::Muted() { return Prefs::GetInt(kMutedKey, 0) != 0; }

void GameSound::SetMuted(bool on) {
  Prefs::SetInt(kMutedKey, on ? 1 : 0);
  Prefs::Save();
  if (RunningEngineConfig()) AudioSystem::Get().SetMuted(on);
}

const AudioClipPtr& GameSound::Clip(const std::string& name) const {
  static const AudioClipPtr none;
  auto it = clips_.find(name);
  return it == clips_.end() ? none : it->second;
}

void GameSound::OnCreate() {
  clips_ = sound_bank::Make();
  AudioSystem& audio = AudioSystem::Get();
  audio.Open();
  audio.SetMuted(Muted());
  presses_ = EventSystem::Get().onPress.Subscribe([this](const PointerPressEvent& p) {
    if (p.kind != PointerPressEvent::Kind::Up || !p.clicked || !p.pressed.isAlive()) return;
    if (p.pressed->GetComponent<Button>().isAlive()) Play("button");
  });
}

void GameSound::OnDestroyed() {
  if (presses_) presses_->Dispose();
  presses_.reset();
}

void GameSound::Play(const std::string& name) {
  if (const AudioClipPtr& c = Clip(name)) AudioSystem::Get().Play(c, sound_bank::Volume(name));
}

void GameSound::OnLateFrame() {
  const StageFrameEvents ev = watch_.Poll();
  if (ev.strokePoints > 0) {
    const float now = Time::unscaledTime();
    if (now - lastDraw_ >= DrawInterval) {
      lastDraw_ = now;
      Play("draw");
    }
  }
  const float now = Time::unscaledTime();
  if (ev.stageShown) loseAt_ = -1; // restarted before the notes: they would sound on the new try
  if (ev.breaks > 0) {
    Play("break");
    lastBreak_ = now;
  }
  if (ev.inkOut) Play("inkout");
  if (ev.won) Play("win");
  // The loss comes in the frame of the break that causes it; on top of the crash the two clip.
  if (ev.lost) loseAt_ = std::max(now, lastBreak_ + LoseAfterBreak);
  if (loseAt_ >= 0 && now >= loseAt_) {
    loseAt_ = -1;
    Play("lose");
  }
}

void SoundToggle::OnCreate() {
  Ref<Button> button = GetComponent<Button>();
  if (button.isAlive())
    AddTo(button->OnClickAsObservable().Subscribe([this](const Unit&) {
      GameSound::SetMuted(!GameSound::Muted());
      Show();
    }),
          *this);
  Show();
}

void SoundToggle::Show() {
  if (Label.isAlive()) Label->SetText(GameSound::Muted() ? "Sound off" : "Sound on");
}

void BreakHaptics::OnLateFrame() {
  const StageFrameEvents ev = watch_.Poll();
  if (ev.breaks <= 0 && !ev.inkOut) return;
  Quorvel::VibrateManager::PlayOneShot();
  ++pulses_;
}
