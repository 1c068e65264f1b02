// The web's sound: Web Audio. Each clip becomes an AudioBuffer once; a play is a buffer source
// through a gain node. Browsers start an AudioContext suspended until a user gesture, and Chrome
// does not count touchstart as one, so the context is resumed on the lift of a touch, a pointer
// or a mouse button and on a key. Headless engines (node) take a silent stand-in, as the
// desktop takes SDL's dummy driver.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <unordered_map>

#include "engine/audio/Audio.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

namespace eng {

namespace {
EM_JS(int, WebAudioOpen, (), {
  if (typeof window === 'undefined') return 0;
  var Ctx = window.AudioContext || window.webkitAudioContext;
  if (!Ctx) return 0;
  if (!Module.wbAudio) {
    try {
      Module.wbAudio = {ctx: new Ctx(), buffers: {}, next: 1, playing: [], plays: 0};
    } catch (e) {
      return 0;
    }
    var resume = function() {
      var a = Module.wbAudio;
      if (a && a.ctx.state !== 'running') a.ctx.resume();
    };
    ['touchend', 'pointerup', 'mouseup', 'keydown'].forEach(function(type) {
      document.addEventListener(type, resume, {capture: true, passive: true});
    });
  }
  return Module.wbAudio.ctx.sampleRate | 0;
});

EM_JS(int, WebAudioBuffer, (const float* samples, int count, int rate), {
  var a = Module.wbAudio;
  if (!a || count <= 0) return 0;
  var buffer;
  try {
    buffer = a.ctx.createBuffer(1, count, rate);
  } catch (e) {
    return 0;
  }
  buffer.copyToChannel(HEAPF32.subarray(samples >> 2, (samples >> 2) + count), 0);
  var id = a.next++;
  a.buffers[id] = buffer;
  return id;
});

EM_JS(int, WebAudioPlay, (int id, float volume), {
  var a = Module.wbAudio;
  if (!a || !a.buffers[id]) return 0;
  var src = a.ctx.createBufferSource();
  src.buffer = a.buffers[id];
  var gain = a.ctx.createGain();
  gain.gain.value = volume;
  src.connect(gain);
  gain.connect(a.ctx.destination);
  a.playing.push(src);
  src.onended = function() {
    var i = a.playing.indexOf(src);
    if (i >= 0) a.playing.splice(i, 1);
  };
  src.start();
  a.plays = (a.plays || 0) + 1; // what was heard, for the browser test
  return 1;
});

EM_JS(void, WebAudioStopAll, (), {
  var a = Module.wbAudio;
  if (!a) return;
  a.playing.forEach(function(s) {
    try {
      s.stop();
    } catch (e) {
    }
  });
  a.playing = [];
});

EM_JS(void, WebAudioFree, (int id), {
  if (Module.wbAudio) delete Module.wbAudio.buffers[id];
});

// Buffers by clip: the clip's header is the desktop's (its mixer chunk), so the web keeps its own.
std::unordered_map<const AudioClip*, int>& Buffers() {
  static std::unordered_map<const AudioClip*, int> buffers;
  return buffers;
}
bool g_webAudio = false; // the Web Audio context is open (else the silent stand-in)
} // namespace

AudioClip::~AudioClip() {
  auto& buffers = Buffers();
  if (auto it = buffers.find(this); it != buffers.end()) {
    WebAudioFree(it->second);
    buffers.erase(it);
  }
}

bool AudioSystem::Open(std::string* /*error*/) {
  if (open_) return true;
  tried_ = true;
  Engine* engine = Engine::Current();
  const bool headless = engine && engine->config().headless;
  const int rate = headless ? 0 : WebAudioOpen();
  g_webAudio = rate > 0;
  if (!g_webAudio && !headless) Log::Info("no Web Audio here: sounds are recorded, not heard");
  deviceRate_ = g_webAudio ? rate : 44100;
  deviceChannels_ = 1;
  deviceFormat_ = 0;
  open_ = true;
  return true;
}

std::string AudioSystem::driver() const { return open_ ? (g_webAudio ? "webaudio" : "dummy") : ""; }

bool AudioSystem::Prepare(AudioClip& clip) {
  if (!g_webAudio) return true;
  auto& buffers = Buffers();
  if (buffers.count(&clip)) return true;
  const int id = WebAudioBuffer(clip.samples_.data(), static_cast<int>(clip.samples_.size()), clip.rate_);
  if (id <= 0) return false;
  buffers[&clip] = id;
  return true;
}

void AudioSystem::Play(const AudioClipPtr& clip, float volume) {
  if (!clip) return;
  Request r{clip->name(), false};
  if (!muted_ && open_ && Prepare(*clip))
    r.played = !g_webAudio || WebAudioPlay(Buffers()[clip.get()], std::clamp(volume, 0.0f, 1.0f)) != 0;
  requests_.push_back(std::move(r));
}

void AudioSystem::SetMuted(bool on) {
  muted_ = on;
  if (on && open_ && g_webAudio) WebAudioStopAll();
}

void AudioSystem::Shutdown() {
  if (!open_) return;
  if (g_webAudio) WebAudioStopAll();
  open_ = false;
}

} // namespace eng
