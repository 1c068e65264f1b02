// Scene and template files from arbitrary bytes: the loader must fail with a DataError (or load)
// and never crash, hang or leak, whatever the file says.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/Runner.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    app::RegisterAllTypes();
    eng::Log::SetConsole(false);
    return true;
  }();
  (void)once;
  std::string text(reinterpret_cast<const char*>(data), size);
  eng::EngineConfig config;
  config.consoleLog = false;
  eng::Engine engine(config);
  try {
    // The same bytes as a template too: scenes may refer to {"template": "Fuzz"}.
    engine.AddInlineTemplate("Fuzz", text);
  } catch (const eng::DataError&) {
  }
  try {
    engine.AddInlineScene("fuzz", text);
    eng::SceneManager::LoadScene("fuzz");
    engine.RunFrames(3);
  } catch (const eng::DataError&) {
  }
  return 0;
}
