// PNG and JPEG decoding into textures from arbitrary bytes: a bad image fails cleanly.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/core/Engine.hpp"
#include "engine/render/Texture2D.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static eng::Engine* engine = [] {
    eng::EngineConfig c;
    c.consoleLog = false;
    return new eng::Engine(c);
  }();
  (void)engine;
  eng::Texture2D t(2, 2);
  if (t.LoadImage(std::span<const uint8_t>(data, size))) {
    // A decoded image must hold width × height pixels.
    auto px = t.GetPixels32();
    if (px.size() != static_cast<size_t>(t.width()) * static_cast<size_t>(t.height())) __builtin_trap();
    auto png = t.EncodeToPNG();
    (void)png;
  }
  return 0;
}
