/*
 * Converts between C++ values and JNI on either side of a call. Invoke first lets CheckReturn
 * refuse a return type the caller cannot take, then has Box turn the arguments into jvalues, and
 * after the call Take turns the local result into text or a counted global reference.
 */
#include "engine/platform/JniInternal.hpp"

namespace eng::java::jni {

std::vector<jvalue> Box(JNIEnv* env, const Args& args) {
  std::vector<jvalue> v(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    const Arg& a = args[i];
    switch (a.kind) {
    case Arg::Kind::Null:
      v[i].l = nullptr;
      break;
    case Arg::Kind::Int:
      v[i].i = static_cast<jint>(a.number);
      break;
    case Arg::Kind::Long:
      v[i].j = static_cast<jlong>(a.number);
      break;
    case Arg::Kind::Bool:
      v[i].z = a.number ? JNI_TRUE : JNI_FALSE;
      break;
    case Arg::Kind::String:
      // A local reference, so Box has to run inside the caller's LocalFrame.
      v[i].l = NewString(env, a.text);
      break;
    case Arg::Kind::Object:
      v[i].l = static_cast<jobject>(a.object);
      break;
    }
  }
  return v;
}

void CheckReturn(const Candidate& c, Want want, const std::string& what) {
  bool ok = true;
  switch (want) {
  case Want::Nothing:
    break;
  case Want::Object:
  case Want::String:
    ok = c.ret == Type::Ref;
    break;
  case Want::Int:
    // Smaller integers widen without loss; long is refused, as its value might not fit.
    ok = c.ret == Type::Int || c.ret == Type::Short || c.ret == Type::Byte || c.ret == Type::Char;
    break;
  case Want::Long:
    ok =
        c.ret == Type::Long || c.ret == Type::Int || c.ret == Type::Short || c.ret == Type::Byte || c.ret == Type::Char;
    break;
  case Want::Bool:
    ok = c.ret == Type::Boolean;
    break;
  }
  if (!ok) throw JavaError(what + ": the method returns " + TypeName(c.ret) + ", not what was asked for");
}

Result Take(JNIEnv* env, jobject localResult, Want want, const std::string& what) {
  Result out;
  if (want == Want::String) {
    // Tests the object itself, not the declared type, so a method declared to return Object passes
    // if it hands back a String.
    if (localResult && !env->IsInstanceOf(localResult, Reflect(env).stringClass))
      throw JavaError(what + ": the result is no String");
    out.text = ToUtf8(env, static_cast<jstring>(localResult));
  } else if (want == Want::Object && localResult) {
    out.object = env->NewGlobalRef(localResult);
    ++Vm().live;
  }
  return out;
}

} // namespace eng::java::jni
