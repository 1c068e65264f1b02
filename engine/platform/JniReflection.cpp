/*
 * Holds the attached VM's state and the JNI groundwork for the rest of the bridge: the thread's
 * environment, string conversion, the reflection entry points, Java exceptions raised as
 * JavaError, and the sorting of Java types. Vm() is the shared state, and its generation decides
 * whether the table behind Reflect() still holds. An operation gets its JNIEnv from Env() first,
 * and Check has to follow a call that may throw in Java before other JNI work goes on.
 */
#include "engine/platform/JniInternal.hpp"
#include "engine/platform/Utf16.hpp"

namespace eng::java::jni {

VmState& Vm() {
  static VmState state;
  return state;
}

// A JNIEnv belongs to one thread, so it is asked for anew rather than kept. GetEnv answers
// JNI_EDETACHED for a thread the VM does not know, which is then attached; other errors raise.
JNIEnv* Env() {
  if (!Vm().vm) throw InvalidOperationError("the Java bridge is not available on this platform (no Java VM attached)");
  JNIEnv* env = nullptr;
  jint r = Vm().vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (r == JNI_EDETACHED) {
    if (Vm().vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK)
      throw JavaError("could not attach this thread to the Java VM");
  } else if (r != JNI_OK) {
    throw JavaError("the Java VM gave no JNI environment (error " + std::to_string(r) + ")");
  }
  return env;
}

// Reads UTF-16 instead of using GetStringUTFChars, whose modified UTF-8 encodes characters beyond
// U+FFFF differently. The length counts UTF-16 units, so one such character counts as two. Null
// gives an empty string.
std::string ToUtf8(JNIEnv* env, jstring s) {
  if (!s) return {};
  jsize n = env->GetStringLength(s);
  const jchar* chars = env->GetStringChars(s, nullptr);
  if (!chars) {
    env->ExceptionClear();
    throw JavaError("out of memory reading a Java string");
  }
  static_assert(sizeof(jchar) == sizeof(char16_t));
  std::string out = utf::Utf16ToUtf8(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(n));
  env->ReleaseStringChars(s, chars);
  return out;
}

// Returns a local reference, which ends with the caller's frame. The length is passed along, so
// the text needs no terminator.
jstring NewString(JNIEnv* env, std::string_view s) {
  std::u16string u = utf::Utf8ToUtf16(s);
  jstring js = env->NewString(reinterpret_cast<const jchar*>(u.data()), static_cast<jsize>(u.size()));
  if (!js) {
    env->ExceptionClear();
    throw JavaError("out of memory making a Java string");
  }
  return js;
}

namespace {
Reflection g_reflect;

// Returns a global reference: the one from FindClass would end with the caller's frame, while the
// table is kept across operations.
jclass GlobalClass(JNIEnv* env, const char* name) {
  jclass local = env->FindClass(name);
  if (!local) {
    env->ExceptionClear();
    throw JavaError(std::string("the Java VM has no class ") + name);
  }
  auto global = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  return global;
}

// The pending NoSuchMethodError is cleared before JavaError is thrown, so that later JNI calls are
// allowed again. Method IDs are not references and need no release.
jmethodID Method(JNIEnv* env, jclass c, const char* name, const char* sig, bool isStatic = false) {
  jmethodID m = isStatic ? env->GetStaticMethodID(c, name, sig) : env->GetMethodID(c, name, sig);
  if (!m) {
    env->ExceptionClear();
    throw JavaError(std::string("the Java VM lacks the reflection method ") + name);
  }
  return m;
}

} // namespace

const Reflection& Reflect(JNIEnv* env) {
  Reflection& r = g_reflect;
  if (r.generation == Vm().generation) return r;
  r.classClass = GlobalClass(env, "java/lang/Class");
  r.stringClass = GlobalClass(env, "java/lang/String");
  r.objectClass = GlobalClass(env, "java/lang/Object");
  r.methodClass = GlobalClass(env, "java/lang/reflect/Method");
  r.ctorClass = GlobalClass(env, "java/lang/reflect/Constructor");
  r.fieldClass = GlobalClass(env, "java/lang/reflect/Field");
  r.modifierClass = GlobalClass(env, "java/lang/reflect/Modifier");
  r.getMethods = Method(env, r.classClass, "getMethods", "()[Ljava/lang/reflect/Method;");
  r.getConstructors = Method(env, r.classClass, "getConstructors", "()[Ljava/lang/reflect/Constructor;");
  r.getField = Method(env, r.classClass, "getField", "(Ljava/lang/String;)Ljava/lang/reflect/Field;");
  r.className = Method(env, r.classClass, "getName", "()Ljava/lang/String;");
  r.isPrimitive = Method(env, r.classClass, "isPrimitive", "()Z");
  r.methodName = Method(env, r.methodClass, "getName", "()Ljava/lang/String;");
  r.methodParams = Method(env, r.methodClass, "getParameterTypes", "()[Ljava/lang/Class;");
  r.methodReturn = Method(env, r.methodClass, "getReturnType", "()Ljava/lang/Class;");
  r.methodModifiers = Method(env, r.methodClass, "getModifiers", "()I");
  r.ctorParams = Method(env, r.ctorClass, "getParameterTypes", "()[Ljava/lang/Class;");
  r.fieldType = Method(env, r.fieldClass, "getType", "()Ljava/lang/Class;");
  r.fieldModifiers = Method(env, r.fieldClass, "getModifiers", "()I");
  r.isStatic = Method(env, r.modifierClass, "isStatic", "(I)Z", true);
  r.toString = Method(env, r.objectClass, "toString", "()Ljava/lang/String;");
  // Set last: if a lookup above throws, the old generation stays and the next call fills the table
  // again.
  r.generation = Vm().generation;
  return r;
}

void Check(JNIEnv* env, const std::string& what) {
  if (!env->ExceptionCheck()) return;
  jthrowable t = env->ExceptionOccurred();
  // Cleared before toString is called, since Java may not be called with an exception pending. If
  // toString itself throws or returns null, the placeholder text stays.
  env->ExceptionClear();
  std::string text = "(exception without text)";
  if (t) {
    auto s = static_cast<jstring>(env->CallObjectMethod(t, Reflect(env).toString));
    if (env->ExceptionCheck())
      env->ExceptionClear();
    else if (s)
      text = ToUtf8(env, s);
    env->DeleteLocalRef(t);
  }
  throw JavaError(what + ": " + text);
}

Type TypeOf(JNIEnv* env, jclass c) {
  const Reflection& r = Reflect(env);
  // Arrays and boxed types such as Integer are not primitive, so they count as references.
  if (!env->CallBooleanMethod(c, r.isPrimitive)) return Type::Ref;
  auto n = static_cast<jstring>(env->CallObjectMethod(c, r.className));
  std::string name = ToUtf8(env, n);
  // Freed at once, because MembersOf calls this for each parameter of each matching overload
  // within one frame.
  env->DeleteLocalRef(n);
  if (name == "void") return Type::Void;
  if (name == "boolean") return Type::Boolean;
  if (name == "byte") return Type::Byte;
  if (name == "char") return Type::Char;
  if (name == "short") return Type::Short;
  if (name == "int") return Type::Int;
  if (name == "long") return Type::Long;
  if (name == "float") return Type::Float;
  return Type::Double;
}

const char* TypeName(Type t) {
  switch (t) {
  case Type::Ref:
    return "an object";
  case Type::Void:
    return "void";
  case Type::Boolean:
    return "boolean";
  case Type::Byte:
    return "byte";
  case Type::Char:
    return "char";
  case Type::Short:
    return "short";
  case Type::Int:
    return "int";
  case Type::Long:
    return "long";
  case Type::Float:
    return "float";
  case Type::Double:
    return "double";
  }
  return "?";
}

// Class.getName gives the binary name: a nested class reads "android.os.Build$VERSION", an int
// array "[I".
std::string ClassNameOf(JNIEnv* env, jclass c) {
  auto n = static_cast<jstring>(env->CallObjectMethod(c, Reflect(env).className));
  Check(env, "reading a class name");
  std::string s = ToUtf8(env, n);
  env->DeleteLocalRef(n);
  return s;
}

} // namespace eng::java::jni
