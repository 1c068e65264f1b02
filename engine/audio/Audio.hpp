#pragma once
// Sound effects on SDL2_mixer. A clip is PCM made by the program (mono float samples, -1..1);
// the system converts it to the device's format once. Headless engines open SDL's "dummy" audio
// driver, which needs no device; a window run takes the system's driver and falls back to the
// dummy one when there is none. Every request is recorded, so tests can check what was asked for.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineSystem.hpp"

struct Mix_Chunk;

namespace eng {

class AudioClip {
public:
  AudioClip(std::string name, std::vector<float> samples, int sampleRate);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  int sampleRate() const { return rate_; }
  const std::vector<float>& samples() const { return samples_; }
  float seconds() const { return static_cast<float>(samples_.size()) / static_cast<float>(rate_); }

private:
  friend class AudioSystem;
  std::string name_;
  std::vector<float> samples_;
  int rate_;
  std::vector<uint8_t> device_; // the samples in the device's format
  Mix_Chunk* chunk_ = nullptr;
};
using AudioClipPtr = std::shared_ptr<AudioClip>;

class AudioSystem : public EngineSystem {
public:
  AudioSystem();
  ~AudioSystem() override;
  static AudioSystem& Get(); // the running engine's

  // Opens the device (once); false, with the reason, when no driver at all could be opened. The
  // requests are still recorded then.
  bool Open(std::string* error = nullptr);
  bool isOpen() const { return open_; }
  // The SDL audio driver in use ("dummy", "pulseaudio", ...), empty when closed.
  std::string driver() const;

  // Plays `clip` once at `volume` (0..1) unless muted; recorded in any case.
  void Play(const AudioClipPtr& clip, float volume = 1);
  bool muted() const { return muted_; }
  void SetMuted(bool on);

  struct Request {
    std::string clip;
    bool played = false; // false: muted, or no device
  };
  const std::vector<Request>& requests() const { return requests_; }
  void ClearRequests() { requests_.clear(); }
  // Clip names asked for since the last clear, in order.
  std::vector<std::string> requestedNames() const;

  void Shutdown() override;

private:
  bool Prepare(AudioClip& clip);
  bool open_ = false;
  bool tried_ = false;
  bool muted_ = false;
  int deviceRate_ = 0, deviceChannels_ = 0;
  uint16_t deviceFormat_ = 0;
  std::vector<Request> requests_;
};

} // namespace eng
