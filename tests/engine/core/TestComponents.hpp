/*
 * Gives the tests a component whose lifecycle can be read back as text. Each callback adds
 * "Label:event" to one list, for example "thing:destroyed", and registration makes the type and
 * its fields usable from scene files. Tests clear the list before the part they want to check.
 */
#pragma once
// Components that record their lifecycle calls into one shared list.
#include <string>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/core/Registry.hpp"

namespace core_tests {

// An inline function has one static list for the whole program, so all test files see the same
// calls.
inline std::vector<std::string>& Calls() {
  static std::vector<std::string> c;
  return c;
}

class Recorder : public eng::Component {
public:
  std::string Label = "r";
  int Number = 0;
  float Speed = 1;
  eng::Ref<eng::GameObject> Target;
  eng::Ref<Recorder> Peer;
  // Makes OnFrame throw after it has recorded "frame", so the call is in the list even when it
  // fails.
  bool ThrowInFrame = false;
  eng::Color Tint{1, 1, 1, 1};

protected:
  void Say(const char* what) { Calls().push_back(Label + ":" + what); }
  void OnCreate() override { Say("create"); }
  void OnEnable() override { Say("enable"); }
  void OnStart() override { Say("start"); }
  void OnFrame() override {
    Say("frame");
    if (ThrowInFrame) throw eng::InvalidOperationError("boom");
  }
  void OnLateFrame() override { Say("late"); }
  void OnDisable() override { Say("disable"); }
  void OnDestroyed() override { Say("destroyed"); }
};

// A field has to be named here before a scene file can set it, otherwise the loader reports an
// unknown field.
inline void RegisterTestTypes() {
  eng::TypeRegistry::Get()
      .Add<Recorder>("Recorder")
      .Field("Label", &Recorder::Label)
      .Field("Number", &Recorder::Number)
      .Field("Speed", &Recorder::Speed)
      .Field("Target", &Recorder::Target)
      .Field("Peer", &Recorder::Peer)
      .Field("ThrowInFrame", &Recorder::ThrowInFrame)
      .Field("Tint", &Recorder::Tint);
}

} // namespace core_tests
