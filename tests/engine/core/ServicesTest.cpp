// The state behind the static calls belongs to the engine that runs: a fresh engine starts
// clean, and two engines one after another share nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/Time.hpp"
#include "tests/common/EngineFixture.hpp"
#include "tests/engine/core/TestComponents.hpp"

using namespace eng;

namespace {

// Used only as a type to register names for, so that the second engine can be asked whether it
// still knows them.
enum class Shade { Light, Dark };

// Engines built from the same dir share a data directory, so a value the first one saved could
// reach the second. The fixed seed makes their random streams comparable.
eng::EngineConfig Config(const testing_support::TempDir& dir) {
  eng::EngineConfig c;
  c.dataDir = dir.path().string();
  c.consoleLog = false;
  c.seed = 99;
  return c;
}

TEST(Services, TwoEnginesOneAfterAnotherShareNothing) {
  testing_support::TempDir dir;
  LogCapture outside; // made with no engine: hears every engine
  std::vector<uint32_t> firstDraws;
  int heardInFirst = 0;
  {
    Engine first(Config(dir));
    // From here on, each kind of state behind the static calls is changed once, and the second
    // engine is then asked for each of them.
    Log::AddSink([&](const LogEntry&) { ++heardInFirst; });
    Log::SetConsoleDebug(true);
    Prefs::SetInt("unsaved", 7);
    Screen::SetSize(320, 240);
    for (int i = 0; i < 3; ++i) firstDraws.push_back(Random::NextUInt());
    TypeRegistry::Get().Add<core_tests::Recorder>("OnlyInTheFirst");
    EnumNames::Register<Shade>({{"Dark", 1}});
    Log::Info("first");
  }
  EXPECT_EQ(heardInFirst, 1);
  {
    Engine second(Config(dir));
    Log::Info("second");
    EXPECT_EQ(heardInFirst, 1) << "the first engine's sink went with it";
    // Both engines use the same directory, so a missing key also shows that shutting down the
    // first did not write the value to disk.
    EXPECT_FALSE(Prefs::HasKey("unsaved")) << "unsaved preferences of the first engine";
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 1920);
    std::vector<uint32_t> draws;
    for (int i = 0; i < 3; ++i) draws.push_back(Random::NextUInt());
    EXPECT_EQ(draws, firstDraws) << "the same seed gives the same stream";
    EXPECT_EQ(TypeRegistry::Get().Find("OnlyInTheFirst"), nullptr);
    EXPECT_EQ(EnumNames::Find(typeid(Shade)), nullptr);
  }
  EXPECT_EQ(outside.infoLines(), (std::vector<std::string>{"first", "second"}));
}

TEST(Services, AnEngineStartsFromWhatTheProgramSetUpBeforeIt) {
  testing_support::TempDir dir;
  core_tests::RegisterTestTypes(); // no engine yet: the program's types
  Screen::SetSize(640, 480);
  int hookRuns = 0;
  // The hook outlives this test and may run for engines of later tests, so it must not hold the
  // address of a local for good. It goes through this static pointer, which is set back to null
  // before hookRuns goes out of scope.
  static int* runs = nullptr;
  runs = &hookRuns;
  Engine::AddStartupHook([] {
    if (runs) ++*runs; // the hook stays with the process
  });
  for (int round = 0; round < 2; ++round) {
    Engine e(Config(dir));
    EXPECT_NE(TypeRegistry::Get().Find("Recorder"), nullptr);
    EXPECT_EQ(Screen::width(), 640);
    e.RunStartupHooks();
    e.RunStartupHooks();
    // Each engine is asked twice but counts once: 1 after the first round, 2 after the second.
    EXPECT_EQ(hookRuns, round + 1) << "once per engine";
  }
  // A size set while no engine runs is passed on to engines made later, so the default is put back
  // for the tests that follow.
  Screen::SetSize(1080, 1920);
  runs = nullptr;
}

} // namespace
