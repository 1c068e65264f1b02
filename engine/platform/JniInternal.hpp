#pragma once
// The pieces of the Java bridge on JNI, one job per unit (internal to engine/platform):
//   JniReflection.cpp  the attached VM, local frames, strings, reflection entry points, exceptions
//   JniResolver.cpp    choosing the method or constructor that fits the arguments, with a cache of
//                      each class's public methods (reflection runs once per class and name)
//   JniBoxing.cpp      arguments to jvalues, and results back
//   JavaBridgeJni.cpp  the facade: JavaObject, JavaClass, JavaBridge
#include <jni.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/JavaBridge.hpp"

namespace eng::java::jni {

// The attached VM: one per process (see engine/README.md). `generation` changes on every attach
// and detach, so that references and cached reflection of an earlier VM are never used.
struct VmState {
  JavaVM* vm = nullptr;
  uint64_t generation = 0;
  std::atomic<int> live{0}; // global references handed out in handles
};
VmState& Vm();

// This thread's environment (attached on first use); raises when no VM is attached.
JNIEnv* Env();

class LocalFrame {
public:
  explicit LocalFrame(JNIEnv* env, jint capacity = 32) : env_(env) {
    if (env_->PushLocalFrame(capacity) != 0) {
      env_->ExceptionClear();
      throw JavaError("out of memory for Java local references");
    }
  }
  ~LocalFrame() { env_->PopLocalFrame(nullptr); }
  LocalFrame(const LocalFrame&) = delete;
  LocalFrame& operator=(const LocalFrame&) = delete;

private:
  JNIEnv* env_;
};

std::string ToUtf8(JNIEnv* env, jstring s);
jstring NewString(JNIEnv* env, std::string_view s);

// The reflection entry points, looked up once per attached VM (system classes never unload).
struct Reflection {
  uint64_t generation = ~0ull;
  jclass classClass, stringClass, objectClass, methodClass, ctorClass, fieldClass, modifierClass;
  jmethodID getMethods, getConstructors, getField, className, isPrimitive;
  jmethodID methodName, methodParams, methodReturn, methodModifiers;
  jmethodID ctorParams, fieldType, fieldModifiers, isStatic, toString;
};
const Reflection& Reflect(JNIEnv* env);

// Raises a pending Java exception as JavaError, prefixed with what was being done.
void Check(JNIEnv* env, const std::string& what);

enum class Type { Ref, Void, Boolean, Byte, Char, Short, Int, Long, Float, Double };
Type TypeOf(JNIEnv* env, jclass c);
const char* TypeName(Type t);
std::string ClassNameOf(JNIEnv* env, jclass c);

// A method or constructor that fits the arguments.
struct Candidate {
  jmethodID method = nullptr;
  std::vector<jclass> params; // global references, held by the method cache
  std::vector<Type> types;
  Type ret = Type::Void;
};
// Finds the method (or constructor, when `name` is empty) of `cls` that fits `args`.
Candidate Resolve(JNIEnv* env, jclass cls, std::string_view name, bool wantStatic, const Args& args,
                  const std::string& what);
// How many times the resolver read a class's methods through reflection (tests).
int ReflectionReads();
std::string Describe(const Args& args);

enum class Want { Nothing, Object, Int, Long, Bool, String };
struct Result {
  jobject object = nullptr; // global reference (Want::Object) or null
  int64_t number = 0;
  std::string text;
};
std::vector<jvalue> Box(JNIEnv* env, const Args& args);
void CheckReturn(const Candidate& c, Want want, const std::string& what);
Result Take(JNIEnv* env, jobject localResult, Want want, const std::string& what);

} // namespace eng::java::jni
