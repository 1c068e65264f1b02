// The engine's systems come from one ordered table: all made with the engine, in the table's
// order in every phase, found (never made) by System<T>().
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/core/Errors.hpp"
#include "engine/core/SystemTable.hpp"

using namespace eng;

namespace {

// One list for all probes and tests in this file, so a test that reads it has to clear it first.
std::vector<std::string>& Heard() {
  static std::vector<std::string> h;
  return h;
}

// Records its making, each phase and its end. The number makes every Probe<N> a type of its own,
// which is needed because a type can hold only one slot in a table.
template <int N>
class Probe : public EngineSystem {
public:
  // The flag is true only if the engine is already the current one while its systems are still
  // being made, so a system's constructor may use the static calls.
  explicit Probe(Engine& e) : madeWithRunning(Engine::Current() == &e) { Heard().push_back(Name() + ".made"); }
  ~Probe() override { Heard().push_back(Name() + ".gone"); }
  void Input() override { Heard().push_back(Name() + ".input"); }
  void FixedStep(float) override { Heard().push_back(Name() + ".fixed"); }
  void Draw() override { Heard().push_back(Name() + ".draw"); }
  static std::string Name() { return "p" + std::to_string(N); }
  bool madeWithRunning;
};

class Plain : public EngineSystem {};

// The table is taken by value, so With(t) works on a copy and the caller's table stays as it was.
EngineConfig With(SystemTable t) {
  EngineConfig c;
  c.consoleLog = false;
  c.systems = std::move(t);
  return c;
}

TEST(SystemTable, EverySystemIsMadeWithTheEngineAndRunsInTheTablesOrder) {
  Heard().clear();
  SystemTable t;
  // The result follows neither the order of the calls (two, zero, one) nor the probe numbers, so
  // only the table's own order can give p2, p1, p0.
  t.Add<Probe<2>>("two").Add<Probe<0>>("zero").InsertBefore<Probe<1>>("zero", "one");
  EXPECT_EQ(t.Describe(), "two > one > zero");
  {
    Engine e(With(t));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"p2.made", "p1.made", "p0.made"}));
    EXPECT_TRUE(e.System<Probe<1>>().madeWithRunning) << "made from the running engine it is handed";
    EXPECT_EQ(e.systemTable().Describe(), "two > one > zero");
    Heard().clear();
    e.Step(); // 1/60 s: no fixed step yet
    e.Step(); // the first fixed step
    // Two frames of 1/60 s add up to one fixed step, so the fixed calls appear once, between input
    // and draw. Each phase goes through the whole table before the next one begins.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"p2.input", "p1.input", "p0.input", "p2.draw", "p1.draw", "p0.draw",
                                                 "p2.input", "p1.input", "p0.input", "p2.fixed", "p1.fixed", "p0.fixed",
                                                 "p2.draw", "p1.draw", "p0.draw"}));
    // Drops the frame calls, so that the list read after the block holds destructor calls only.
    Heard().clear();
  }
  EXPECT_EQ(Heard(), (std::vector<std::string>{"p0.gone", "p1.gone", "p2.gone"})) << "destroyed in reverse";
}

TEST(SystemTable, ASystemNotInTheTableIsNeverMade) {
  Engine e(With(SystemTable().Add<Plain>("plain")));
  EXPECT_EQ(e.FindSystem<Probe<0>>(), nullptr);
  try {
    // System<T> throws where FindSystem returns null. The message lists the slots there are, here
    // "[plain]".
    e.System<Probe<0>>();
    FAIL() << "System<T> made a system the table does not list";
  } catch (const InvalidOperationError& err) {
    EXPECT_NE(std::string(err.what()).find("[plain]"), std::string::npos) << err.what();
  }
  // Asked again because the failed call above must not have made the system on the side.
  EXPECT_EQ(e.FindSystem<Probe<0>>(), nullptr);
  EXPECT_EQ(&e.System<Plain>(), e.FindSystem<Plain>());
}

TEST(SystemTable, ASystemThatCannotBeMadeFailsTheEngineNamingItsSlot) {
  Heard().clear();
  SystemTable t;
  t.Add<Probe<0>>("zero").Add<Plain>(
      "broken", [](Engine&) -> std::unique_ptr<EngineSystem> { throw std::runtime_error("no device"); });
  try {
    // The constructor throws, so e does not come into being and ~Engine does not run. Destroying
    // the finished Probe<0> and clearing Engine::Current() has to happen while the constructor is
    // failing.
    Engine e(With(t));
    FAIL() << "the engine started without its system";
  } catch (const InvalidOperationError& err) {
    EXPECT_STREQ(err.what(), "system 'broken' could not be made: no device");
  }
  EXPECT_EQ(Engine::Current(), nullptr);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"p0.made", "p0.gone"})) << "what was made is taken down";
  Engine again(With(SystemTable().Add<Plain>("plain"))); // and the next engine can start
}

TEST(SystemTable, SlotsAreUniqueByNameAndType) {
  SystemTable t;
  t.Add<Plain>("plain").Add<Probe<0>>("zero");
  t.Add<Plain>("plain"); // the same again: registering twice changes nothing
  EXPECT_EQ(t.Describe(), "plain > zero");
  // Probe<1> is in no slot, so the calls that use it are refused for their names alone.
  EXPECT_THROW(t.Add<Probe<1>>("plain"), ArgumentError);                // the name is taken
  EXPECT_THROW(t.Add<Plain>("other"), ArgumentError);                   // the type is in a slot already
  EXPECT_THROW(t.InsertBefore<Probe<1>>("none", "one"), ArgumentError); // nothing to go before
  EXPECT_THROW(t.Add<Probe<1>>(""), ArgumentError);
  // The four refused calls changed nothing, so a caller may catch the error and go on using the
  // table.
  EXPECT_EQ(t.Describe(), "plain > zero");
  t.Remove("plain");
  EXPECT_EQ(t.Describe(), "zero");
  // Removal by name also ends the lookup by type.
  EXPECT_EQ(t.Find(typeid(Plain)), nullptr);
}

} // namespace
