// The bridge's JNI code against a real JVM, with stand-ins of the Android classes that record
// what reaches them.
#include "engine/platform/JavaBridge.hpp"

#include <gtest/gtest.h>

#include "engine/platform/EmbeddedJvm.hpp"

using namespace eng::java;

namespace {

class JavaBridgeTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Runs before every test, so the VM is there again even after a test that detached it.
    StartEmbeddedJvm(QUORVEL_STANDIN_CLASSES);
    // Looking up a class needs a running VM, so the member starts out empty and is filled here.
    // The record lives on the Java side and has to be cleared, or lines from an earlier test would
    // show up in this one.
    recorder = JavaClass("com.quorvel.testing.Recorder");
    recorder.CallStatic("clear");
  }
  std::string Calls() const { return recorder.CallStaticString("dump"); }
  JavaClass recorder;
};

TEST_F(JavaBridgeTest, StaticFieldsReadTheirCurrentValues) {
  recorder.CallStatic("setSdkInt", {int32_t{27}});
  EXPECT_EQ(JavaClass("android.os.Build$VERSION").GetStaticInt("SDK_INT"), 27);
  JavaObject activity = JavaClass(kPlayerClass).GetStaticObject("currentActivity");
  ASSERT_FALSE(activity.isNull());
  EXPECT_EQ(activity.ClassName(), "android.app.Activity");
}

TEST_F(JavaBridgeTest, OverloadsAreChosenByArgumentKindMostSpecificFirst) {
  JavaObject intent("android.content.Intent");
  JavaObject uri("android.net.Uri", {"content://x/y"});
  intent.Call("putExtra", {"k", "v"});        // String beats CharSequence
  intent.Call("putExtra", {"k", uri});        // only Parcelable takes a Uri
  intent.Call("putExtra", {"k", int32_t{7}}); // a 32-bit number is a Java int
  JavaObject vibrator =
      JavaClass(kPlayerClass).GetStaticObject("currentActivity").CallObject("getSystemService", {"vibrator"});
  vibrator.Call("vibrate", {int64_t{10}}); // a 64-bit number is a Java long
  // The whole record is compared, so the order counts and any extra call would show. Creating the
  // Uri leaves no line.
  EXPECT_EQ(Calls(), "Intent#1.<init>()\n"
                     "Intent#1.putExtra(String k, String v)\n"
                     "Intent#1.putExtra(String k, Parcelable content://x/y)\n"
                     "Intent#1.putExtra(String k, int 7)\n"
                     "Context.getSystemService(String vibrator)\n"
                     "Vibrator.vibrate(long 10)");
  // Java source would widen an int to long here, but the bridge does not: the C++ type of the
  // number alone decides, so callers must pass int64_t for a Java long.
  EXPECT_THROW(vibrator.Call("vibrate", {int32_t{10}}), JavaError) << "no vibrate(int) exists";
}

TEST_F(JavaBridgeTest, StringsCrossInBothDirectionsUnchanged) {
  // JNI's own UTF-8 variant writes characters outside the BMP as two surrogates, unlike standard
  // UTF-8. Handing the bytes over unconverted would therefore spoil the emoji, though not the é.
  const std::string path = "/tmp/caf\xC3\xA9/\xF0\x9F\x98\x80 shot.png"; // é and an emoji outside the BMP
  JavaObject file("java.io.File", {path});
  EXPECT_EQ(file.CallString("getPath"), path);
  JavaObject uri = JavaClass("android.net.Uri").CallStaticObject("fromFile", {file});
  EXPECT_EQ(uri.CallString("toString"), "file://" + path);
  // A static call on an object handle reaches its class's static method; null passes as Java null.
  JavaObject intent("android.content.Intent");
  JavaObject chooser = intent.CallStaticObject("createChooser", {intent, nullptr});
  EXPECT_EQ(chooser.ClassName(), "android.content.Intent");
  EXPECT_NE(Calls().find("Intent.createChooser(Intent Intent#1, CharSequence 'null')"), std::string::npos) << Calls();
}

TEST_F(JavaBridgeTest, FailuresRaiseErrorsThatSayWhatWentWrong) {
  // Returns the JavaError's text, or a marker that matches none of the expected texts, so a
  // missing error makes the check fail. Other exception types pass through.
  auto message = [](auto fn) {
    try {
      fn();
    } catch (const JavaError& e) {
      return std::string(e.what());
    }
    return std::string("(no JavaError)");
  };
  EXPECT_NE(message([] { JavaClass("android.os.NoSuchThing"); }).find("android.os.NoSuchThing"), std::string::npos);
  JavaObject intent("android.content.Intent");
  // The message lists the argument kinds that were tried, which is what tells a wrong overload
  // from a misspelt name.
  EXPECT_NE(message([&] { intent.Call("setFlags", {"x"}); }).find("method setFlags that takes (String)"),
            std::string::npos);
  // The method exists and accepts a string; it is the int return type asked for that does not fit.
  EXPECT_NE(message([&] { intent.CallInt("setAction", {"a"}); }).find("returns an object"), std::string::npos);
  JavaObject context = JavaClass(kPlayerClass).GetStaticObject("currentActivity").CallObject("getApplicationContext");
  JavaObject file("java.io.File", {"/tmp/a.png"});
  // This exception is thrown inside Java. Its class and message must both reach the C++ error, and
  // it must not stay pending, since most JNI calls are not allowed until it is cleared.
  std::string thrown = message([&] {
    JavaClass("androidx.core.content.FileProvider")
        .CallStaticObject("getUriForFile", {context, "wrong.authority", file});
  });
  EXPECT_NE(thrown.find("IllegalArgumentException"), std::string::npos) << thrown;
  EXPECT_NE(thrown.find("wrong.authority"), std::string::npos) << thrown;
  // The VM is still usable after a Java exception.
  EXPECT_EQ(file.CallString("getName"), "a.png");

  JavaObject null;
  // An empty handle raises the engine's null error instead of a JavaError, as there is no Java
  // object to call.
  EXPECT_THROW(null.Call("toString"), eng::NullReferenceError);
}

TEST_F(JavaBridgeTest, HandlesHoldOneGlobalReferenceUntilReleased) {
  int before = JavaBridge::liveHandles();
  {
    JavaObject a("android.content.Intent");
    JavaObject b = std::move(a);
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(JavaBridge::liveHandles(), before + 1);
    b.Dispose();
    b.Dispose();
    EXPECT_EQ(JavaBridge::liveHandles(), before);
    JavaObject c("android.content.Intent");
  }
  EXPECT_EQ(JavaBridge::liveHandles(), before) << "destruction releases what Dispose did not";
}

TEST_F(JavaBridgeTest, WithoutAVmEveryUseRaisesAndNothingCrashes) {
  JavaBridge::Detach();
  EXPECT_FALSE(JavaBridge::IsAvailable());
  EXPECT_THROW(JavaClass("android.os.Build$VERSION"), eng::InvalidOperationError);
  recorder.Dispose(); // a handle from the detached VM is forgotten, not released into nothing
  // Starting again after a detach must work within the same process.
  StartEmbeddedJvm(QUORVEL_STANDIN_CLASSES);
  EXPECT_TRUE(JavaBridge::IsAvailable());
}

} // namespace

namespace {

// The resolver reads a class's methods once per name; later calls, and other overloads of the
// same name, reuse what it read, and still pick the right overload.
TEST_F(JavaBridgeTest, OverloadsAreReadOncePerClassAndName) {
  JavaObject intent("android.content.Intent");
  intent.Call("putExtra", {"k", "v"});
  int reads = JavaBridge::reflectionReads();
  for (int i = 0; i < 3; ++i) intent.Call("putExtra", {"k", int32_t{i}});
  JavaObject other("android.content.Intent");
  other.Call("putExtra", {"k", "w"});
  EXPECT_EQ(JavaBridge::reflectionReads(), reads) << "same class, same name: no new reflection";
  EXPECT_NE(Calls().find("putExtra(String k, int 2)"), std::string::npos);
  EXPECT_THROW(intent.Call("putExtra", {int32_t{1}}), JavaError) << "no putExtra(int)";
  reads = JavaBridge::reflectionReads();
  intent.Call("toString");
  intent.Call("toString");
  EXPECT_EQ(JavaBridge::reflectionReads(), reads + 1) << "a new name is read once";
}

} // namespace
