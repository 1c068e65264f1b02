/*
 * Gives each test an engine of its own, with a log capture and a data folder that no other test
 * shares. StartEngine makes a new folder and then goes through MakeEngine; RestartEngine goes
 * through MakeEngine alone, so what the first engine stored is there for the second. The engine is
 * dropped before the log capture on every path, and the folder goes last. The short methods pass
 * straight through to the engine and need one to be running.
 */
#include "tests/common/EngineFixture.hpp"

#include <unistd.h>

#include <atomic>
#include <random>

#include "engine/EngineSystems.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/SceneData.hpp"

namespace testing_support {

namespace {
std::atomic<int> g_counter{0};
// The process id does not tell processes apart everywhere (WebAssembly programs under node all
// have 42, and CTest runs several at once): a random token per process does.
const std::string& ProcessToken() {
  static const std::string token = std::to_string(std::random_device{}());
  return token;
}
std::filesystem::path NewTempPath() {
  // The process id and token separate processes, the counter separates calls within one: two
  // folders of one process differ only in the last number.
  auto base = std::filesystem::temp_directory_path() /
              ("quorvel-test-" + std::to_string(::getpid()) + "-" + ProcessToken() + "-" + std::to_string(g_counter++));
  std::filesystem::create_directories(base);
  return base;
}
} // namespace

TempDir::TempDir() : path_(NewTempPath()) {}
TempDir::~TempDir() {
  // With an error code remove_all reports a failure instead of throwing, which a destructor must
  // not do.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

EngineFixture::EngineFixture() = default;
EngineFixture::~EngineFixture() = default;

void EngineFixture::AddScene(const std::string& name, const std::string& json) { engine->AddInlineScene(name, json); }
void EngineFixture::AddTemplate(const std::string& name, const std::string& json) {
  engine->AddInlineTemplate(name, json);
}
void EngineFixture::Step(int frames) { engine->RunFrames(frames); }
eng::GameObject* EngineFixture::FindGameObject(std::string_view name) { return engine->FindGameObject(name); }
void EngineFixture::SetPaused(bool paused) { engine->SetPaused(paused); }
void EngineFixture::RunStartupHooks() { engine->RunStartupHooks(); }
bool EngineFixture::RunUntil(const std::function<bool()>& done, int maxFrames) {
  return engine->RunUntil(done, maxFrames);
}

void EngineFixture::StartEngine(const EngineOptions& o) {
  dataDir = NewTempPath();
  MakeEngine(o);
}

void EngineFixture::RestartEngine(const EngineOptions& o) {
  // dataDir stays as it is: it is what carries the preferences over to the next engine.
  engine.reset();
  log.reset();
  MakeEngine(o);
}

void EngineFixture::MakeEngine(const EngineOptions& o) {
  eng::EngineConfig c;
  c.assetsDir = o.assetsDir;
  c.appId = o.appId;
  c.dataDir = dataDir.string();
  c.seed = o.seed;
  c.frameTime = o.frameTime;
  c.systems = o.systems;
  c.consoleLog = false;
  eng::AddEngineSystemsToStandard(); // for tests that register only the parts they use
  // Before the engine, so that lines logged while it is being constructed are captured too.
  log = std::make_unique<eng::LogCapture>();
  engine = std::make_unique<eng::Engine>(c);
}

void EngineFixture::StopEngine() {
  engine.reset();
  log.reset();
  std::error_code ec;
  // Empty when StartEngine never ran; then there is no folder to remove.
  if (!dataDir.empty()) std::filesystem::remove_all(dataDir, ec);
}

eng::Scene EngineFixture::LoadScene(const std::string& name, const std::string& json) {
  AddScene(name, json);
  return eng::SceneManager::LoadScene(name, eng::LoadSceneMode::Single);
}

} // namespace testing_support
