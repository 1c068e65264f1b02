#pragma once
// The bridge to Java classes: class and object handles, construction, instance and static calls
// with and without results, static field reads, explicit release. On Android it runs on the
// app's JNI environment (JavaBridge::Attach from JNI_OnLoad); on the desktop on an embedded JVM
// (EmbeddedJvm.hpp) or not at all, in which case IsAvailable() is false and every use raises
// InvalidOperationError.
//
// Methods are found by name and by the arguments given: Arg(int32_t) matches a Java int,
// Arg(int64_t) a long, Arg(bool) a boolean, a string any parameter that takes a String
// (String, CharSequence, Object), an object handle any parameter its object is an instance of,
// nullptr any reference parameter. Of several matching overloads the most specific one is called.
// A Java exception thrown by a call is raised as JavaError with the exception's text.
//
//   JavaClass build("android.os.Build$VERSION");
//   int sdk = build.GetStaticInt("SDK_INT");
//   JavaObject intent("android.content.Intent");
//   intent.Call("setAction", {"android.intent.action.SEND"});
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Errors.hpp"

namespace eng::java {

struct JavaError : EngineError {
  using EngineError::EngineError;
  const char* kind() const override { return "JavaError"; }
};

// The engine's Android player class, whose static field "currentActivity" holds the running activity.
inline constexpr const char* kPlayerClass = "com.quorvel.engine.QuorvelPlayer";

class JavaObject;

// One boxed argument of a call.
class Arg {
public:
  enum class Kind { Null, Int, Long, Bool, String, Object };
  Arg(std::nullptr_t) {}
  Arg(int32_t v) : kind(Kind::Int), number(v) {}
  Arg(int64_t v) : kind(Kind::Long), number(v) {}
  Arg(bool v) : kind(Kind::Bool), number(v ? 1 : 0) {}
  Arg(const char* v) : kind(Kind::String), text(v ? v : "") {}
  Arg(std::string v) : kind(Kind::String), text(std::move(v)) {}
  Arg(std::string_view v) : kind(Kind::String), text(v) {}
  Arg(const JavaObject& v); // a null handle passes Java null

  Kind kind = Kind::Null;
  int64_t number = 0;
  std::string text;
  void* object = nullptr; // the handle's global reference, not owned
};
using Args = std::vector<Arg>;

// A Java object. Move-only; owns a global reference until Dispose() or destruction.
class JavaObject {
public:
  JavaObject() = default;
  // Constructs a new object of `className` ("java.io.File") with the matching constructor.
  explicit JavaObject(std::string_view className, const Args& args = {});
  JavaObject(JavaObject&& o) noexcept;
  JavaObject& operator=(JavaObject&& o) noexcept;
  JavaObject(const JavaObject&) = delete;
  JavaObject& operator=(const JavaObject&) = delete;
  ~JavaObject();

  bool isNull() const { return ref_ == nullptr; }
  // Releases the reference now; the handle becomes null. A second call does nothing.
  void Dispose() noexcept;

  // Instance calls (no result / object / int / long / bool / string result).
  void Call(std::string_view method, const Args& args = {}) const;
  JavaObject CallObject(std::string_view method, const Args& args = {}) const;
  int32_t CallInt(std::string_view method, const Args& args = {}) const;
  int64_t CallLong(std::string_view method, const Args& args = {}) const;
  bool CallBool(std::string_view method, const Args& args = {}) const;
  std::string CallString(std::string_view method, const Args& args = {}) const;
  // Static calls on this object's class.
  void CallStatic(std::string_view method, const Args& args = {}) const;
  JavaObject CallStaticObject(std::string_view method, const Args& args = {}) const;
  // The fully qualified name of the object's class ("android.content.Intent").
  std::string ClassName() const;

  void* raw() const { return ref_; }
  // Takes over a JNI global reference (the bridge's own use).
  static JavaObject Adopt(void* globalRef);

private:
  void* ref_ = nullptr;
  uint64_t generation_ = 0;
};

// A Java class. Move-only; owns a global reference until Dispose() or destruction.
class JavaClass {
public:
  JavaClass() = default;
  // Raises JavaError when the class does not exist.
  explicit JavaClass(std::string_view className);
  JavaClass(JavaClass&& o) noexcept;
  JavaClass& operator=(JavaClass&& o) noexcept;
  JavaClass(const JavaClass&) = delete;
  JavaClass& operator=(const JavaClass&) = delete;
  ~JavaClass();

  bool isNull() const { return ref_ == nullptr; }
  void Dispose() noexcept;
  const std::string& name() const { return name_; }

  void CallStatic(std::string_view method, const Args& args = {}) const;
  JavaObject CallStaticObject(std::string_view method, const Args& args = {}) const;
  int32_t CallStaticInt(std::string_view method, const Args& args = {}) const;
  int64_t CallStaticLong(std::string_view method, const Args& args = {}) const;
  bool CallStaticBool(std::string_view method, const Args& args = {}) const;
  std::string CallStaticString(std::string_view method, const Args& args = {}) const;

  JavaObject GetStaticObject(std::string_view field) const;
  int32_t GetStaticInt(std::string_view field) const;
  std::string GetStaticString(std::string_view field) const;

  void* raw() const { return ref_; }

private:
  std::string name_;
  void* ref_ = nullptr;
  uint64_t generation_ = 0;
};

class JavaBridge {
public:
  // Whether a Java VM is attached.
  static bool IsAvailable();
  // Attaches the bridge to a JavaVM* (the app's, or an embedded one). Handles made under an
  // earlier VM are forgotten, never released into the new one.
  static void Attach(void* javaVm);
  static void Detach();
  // Global references the bridge holds right now (handles not yet released).
  static int liveHandles();
  // How many times a class's methods (of one name) were read through reflection: once per class
  // and name while the VM stays attached (tests).
  static int reflectionReads();
};

} // namespace eng::java
