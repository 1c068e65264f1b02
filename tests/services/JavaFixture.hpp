#pragma once
// An engine plus the embedded JVM with the recording Android stand-ins.
#include "engine/platform/EmbeddedJvm.hpp"
#include "engine/platform/JavaBridge.hpp"
#include "services/Register.hpp"
#include "tests/common/EngineFixture.hpp"

class JavaFixture : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    services_module::RegisterTypes();
    eng::java::StartEmbeddedJvm(QUORVEL_STANDIN_CLASSES);
    recorder = eng::java::JavaClass("com.quorvel.testing.Recorder");
    recorder.CallStatic("clear");
    recorder.CallStatic("setSdkInt", {int32_t{30}});
    recorder.CallStatic("setProviderAuthority", {std::string(testing_support::kTestAppId) + ".fileprovider"});
  }
  // Every call the stand-ins received since SetUp, one a line.
  std::string Calls() const { return recorder.CallStaticString("dump"); }
  void ClearCalls() { recorder.CallStatic("clear"); }
  void SetSdk(int level) { recorder.CallStatic("setSdkInt", {int32_t{level}}); }
  eng::java::JavaClass recorder;
};
