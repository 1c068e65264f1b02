// What the desktop (SDL_mixer) and the web (Web Audio) sound backends share: the clip's samples,
// the system's lifetime and the record of what was asked to play.
#include <algorithm>

#include "engine/audio/Audio.hpp"
#include "engine/core/Engine.hpp"

namespace eng {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : name_(std::move(name)), samples_(std::move(samples)), rate_(std::max(1, sampleRate)) {}

AudioSystem::AudioSystem() = default;
AudioSystem::~AudioSystem() { Shutdown(); }

AudioSystem& AudioSystem::Get() { return Engine::Get().System<AudioSystem>(); }

std::vector<std::string> AudioSystem::requestedNames() const {
  std::vector<std::string> out;
  for (auto& r : requests_) out.push_back(r.clip);
  return out;
}

} // namespace eng
