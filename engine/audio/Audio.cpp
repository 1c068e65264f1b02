#include "engine/audio/Audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

namespace eng {

AudioClip::~AudioClip() {
  // The chunk only points at device_; the mixer has stopped using it (Shutdown halts first).
  if (chunk_) Mix_FreeChunk(chunk_);
}

bool AudioSystem::Open(std::string* error) {
  if (open_) return true;
  if (tried_) {
    if (error) *error = "the audio device could not be opened";
    return false;
  }
  tried_ = true;
  Engine* engine = Engine::Current();
  const bool headless = engine && engine->config().headless;
  auto tryDriver = [&](const char* driver) {
    if (driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // The dummy device sleeps one buffer's length between callbacks and twice that when it
    // closes: a short buffer there keeps a headless run from waiting 46 ms at its end.
    const bool dummy = driver && std::string_view(driver) == "dummy";
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, dummy ? 64 : 1024) != 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    return true;
  };
  // Headless runs (tests, CI, autoplay) never touch a sound card.
  bool ok = headless ? tryDriver("dummy") : (tryDriver(nullptr) || tryDriver("dummy"));
  SDL_SetHint(SDL_HINT_AUDIODRIVER, nullptr);
  if (!ok) {
    if (error) *error = SDL_GetError();
    Log::Error(std::string("no audio: ") + SDL_GetError());
    return false;
  }
  int freq = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&freq, &format, &channels);
  deviceRate_ = freq;
  deviceFormat_ = format;
  deviceChannels_ = channels;
  Mix_AllocateChannels(16);
  open_ = true;
  return true;
}

std::string AudioSystem::driver() const {
  const char* d = open_ ? SDL_GetCurrentAudioDriver() : nullptr;
  return d ? d : "";
}

bool AudioSystem::Prepare(AudioClip& clip) {
  if (clip.chunk_) return true;
  // Mono float to 16-bit at the clip's rate, then SDL converts to the device's format.
  std::vector<int16_t> pcm(clip.samples_.size());
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<int16_t>(std::clamp(clip.samples_[i], -1.0f, 1.0f) * 32767.0f);
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, clip.rate_, deviceFormat_, static_cast<Uint8>(deviceChannels_),
                        deviceRate_) < 0)
    return false;
  const size_t bytes = pcm.size() * sizeof(int16_t);
  std::vector<uint8_t> buf(bytes * static_cast<size_t>(std::max(1, cvt.len_mult)));
  std::memcpy(buf.data(), pcm.data(), bytes);
  cvt.buf = buf.data();
  cvt.len = static_cast<int>(bytes);
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return false;
  buf.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
  clip.device_ = std::move(buf);
  clip.chunk_ = Mix_QuickLoad_RAW(clip.device_.data(), static_cast<Uint32>(clip.device_.size()));
  return clip.chunk_ != nullptr;
}

void AudioSystem::Play(const AudioClipPtr& clip, float volume) {
  if (!clip) return;
  Request r{clip->name(), false};
  if (!muted_ && open_ && Prepare(*clip)) {
    Mix_VolumeChunk(clip->chunk_, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    r.played = Mix_PlayChannel(-1, clip->chunk_, 0) >= 0;
  }
  requests_.push_back(std::move(r));
}

void AudioSystem::SetMuted(bool on) {
  muted_ = on;
  if (on && open_) Mix_HaltChannel(-1);
}

void AudioSystem::Shutdown() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  open_ = false;
}

} // namespace eng
