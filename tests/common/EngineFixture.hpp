#pragma once
// A fresh headless engine per test, with its log captured and its user data in a temporary
// directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SystemTable.hpp"

namespace eng {
class Engine;
class GameObject;
} // namespace eng

namespace testing_support {

// The application identifier of the fixture's engines (the game's own is the program's to set).
inline constexpr const char* kTestAppId = "eng.test";

struct EngineOptions {
  std::string assetsDir; // empty: the project's assets
  std::string appId = kTestAppId;
  uint32_t seed = 12345;
  float frameTime = 1.0f / 60.0f;
  eng::SystemTable systems = {}; // empty: the program's standard table
};

class EngineFixture : public ::testing::Test {
protected:
  // Out of line: the engine is only declared here (a test that calls it includes Engine.hpp).
  EngineFixture();
  ~EngineFixture() override;
  void SetUp() override { StartEngine({}); }
  void TearDown() override { StopEngine(); }

  void StartEngine(const EngineOptions& o);
  void StopEngine();
  // A restart of the program: a new engine on the same user data (stored preferences).
  void RestartEngine(const EngineOptions& o = {});

  // A scene given as JSON text; it joins the build list under `name`.
  void AddScene(const std::string& name, const std::string& json);
  void AddTemplate(const std::string& name, const std::string& json);
  // Loads at once as the only scene (Single mode).
  eng::Scene LoadScene(const std::string& name, const std::string& json);
  void Step(int frames = 1);
  // The engine's own calls, for tests that need no more of the engine than these.
  eng::GameObject* FindGameObject(std::string_view name);
  bool RunUntil(const std::function<bool()>& done, int maxFrames);
  void SetPaused(bool paused);
  void RunStartupHooks();

  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<eng::LogCapture> log;
  std::filesystem::path dataDir;

private:
  void MakeEngine(const EngineOptions& o);
};

// A directory below the system's temporary directory, removed with the object.
class TempDir {
public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

} // namespace testing_support
