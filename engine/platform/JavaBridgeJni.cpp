// The Java bridge on JNI. Every operation runs inside its own local-reference frame, so nothing
// but the global references of the handles it returns outlives it.
#include <jni.h>

#include <atomic>
#include <string>

#include "engine/platform/JavaBridge.hpp"

namespace eng::java {

namespace {

// Null while no VM is attached. Env() then raises, and ReleaseGlobal only clears the handle.
JavaVM* g_vm = nullptr;
// Goes up on both Attach and Detach. Handles and the reflection cache store the value they were
// made under, and a mismatch means their references belong to an earlier attachment. A handle made
// at 1 no longer matches after a Detach (2) and an Attach (3).
uint64_t g_generation = 0;
// Counts the references behind object and class handles. The classes held by the reflection cache
// are not included.
std::atomic<int> g_live{0};

// Gives the JNI environment of the calling thread. An environment is valid on its own thread only,
// so it is asked for per operation and not stored.
JNIEnv* Env() {
  if (!g_vm) throw InvalidOperationError("the Java bridge is not available on this platform (no Java VM attached)");
  JNIEnv* env = nullptr;
  jint r = g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  // A thread the VM does not know yet is attached on its first use of the bridge.
  if (r == JNI_EDETACHED) {
    if (g_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK)
      throw JavaError("could not attach this thread to the Java VM");
  } else if (r != JNI_OK) {
    throw JavaError("the Java VM gave no JNI environment (error " + std::to_string(r) + ")");
  }
  return env;
}

// Scope guard for JNI local references: those made after it are freed when it goes out of scope,
// also when an exception leaves the scope. Results must be turned into global references or C++
// values before that. Frames nest, and references of an outer frame stay usable in an inner one.
class LocalFrame {
public:
  explicit LocalFrame(JNIEnv* env, jint capacity = 32) : env_(env) {
    if (env_->PushLocalFrame(capacity) != 0) {
      // The failed push leaves a Java exception pending, which has to be cleared before further
      // JNI calls. The destructor does not run after this throw, so no pop goes unmatched.
      env_->ExceptionClear();
      throw JavaError("out of memory for Java local references");
    }
  }
  // The null argument means that no local reference is carried over to the outer frame.
  ~LocalFrame() { env_->PopLocalFrame(nullptr); }
  LocalFrame(const LocalFrame&) = delete;
  LocalFrame& operator=(const LocalFrame&) = delete;

private:
  JNIEnv* env_;
};

// UTF-8 -> UTF-16; malformed bytes become U+FFFD rather than reaching Java as modified UTF-8.
std::u16string ToUtf16(std::string_view s) {
  std::u16string out;
  // Enough for the whole result: a sequence never yields more units than it has bytes, and four
  // bytes give at most two units.
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    // These defaults cover a stray continuation byte or an impossible lead byte: one replacement
    // character, then on to the next byte.
    char32_t cp = 0xFFFD;
    size_t len = 1;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4;
    }
    if (len > 1) {
      // A sequence cut off by the end of the input: only its lead byte is consumed, and the bytes
      // left over are judged on their own.
      if (i + len > s.size()) {
        len = 1;
      } else {
        // Keeps the payload bits of the lead byte: 5, 4 or 3 bits for lengths 2, 3 and 4. The
        // bytes E2 82 AC start with 0xE2 & 0x0F = 2, then give 0x82, then 0x20AC.
        char32_t v = b & (0x3F >> (len - 1));
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
          auto c = static_cast<unsigned char>(s[i + k]);
          if ((c & 0xC0) != 0x80) ok = false;
          v = (v << 6) | (c & 0x3F);
        }
        // The smallest code point that needs each length; anything lower is an overlong form. C0
        // 80 decodes to 0, below 0x80, so it is refused and its two bytes become two replacement
        // characters. Encoded surrogates and values above 0x10FFFF are refused as well.
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && v >= kMin[len] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF))
          cp = v;
        else
          len = 1;
      }
    }
    i += len;
    if (cp >= 0x10000) {
      // Splits into a surrogate pair. U+1F600 leaves 0xF600, whose upper bits 0x3D give D83D and
      // whose lower ten bits 0x200 give DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// Encodes from the UTF-16 units because JNI's own UTF functions produce modified UTF-8, which
// writes characters beyond U+FFFF as two separate surrogates. A null string becomes an empty one.
std::string ToUtf8(JNIEnv* env, jstring s) {
  if (!s) return {};
  jsize n = env->GetStringLength(s);
  const jchar* chars = env->GetStringChars(s, nullptr);
  if (!chars) {
    env->ExceptionClear();
    throw JavaError("out of memory reading a Java string");
  }
  std::string out;
  out.reserve(static_cast<size_t>(n));
  for (jsize i = 0; i < n; ++i) {
    char32_t cp = chars[i];
    // A high surrogate counts as half of a pair only when a low one follows. D83D DE00 joins to
    // 0x10000 + 0xF400 + 0x200 = 0x1F600, and the extra step of i skips the low half.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // A surrogate without its partner has no valid UTF-8 form.
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  // The characters may be a copy or pinned memory, so they must be given back to the VM after the
  // last read.
  env->ReleaseStringChars(s, chars);
  return out;
}

// Returns a local reference, valid until the caller's frame ends. The length is passed explicitly,
// so zero characters inside the text survive.
jstring NewString(JNIEnv* env, std::string_view s) {
  std::u16string u = ToUtf16(s);
  jstring js = env->NewString(reinterpret_cast<const jchar*>(u.data()), static_cast<jsize>(u.size()));
  if (!js) {
    env->ExceptionClear();
    throw JavaError("out of memory making a Java string");
  }
  return js;
}

// The reflection entry points, looked up once per attached VM (system classes never unload).
struct Reflection {
  // A value the attach counter does not reach in practice, so the first Reflect() call fills the
  // cache.
  uint64_t generation = ~0ull;
  jclass classClass, stringClass, objectClass, methodClass, ctorClass, fieldClass, modifierClass;
  jmethodID getMethods, getConstructors, getField, className, isPrimitive;
  jmethodID methodName, methodParams, methodReturn, methodModifiers;
  jmethodID ctorParams, fieldType, fieldModifiers, isStatic, toString;
};
Reflection g_reflect;

// Looks up a class by its slash-separated name. The global reference is needed because the cache
// outlives the local frame of the operation that happened to fill it.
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

jmethodID Method(JNIEnv* env, jclass c, const char* name, const char* sig, bool isStatic = false) {
  jmethodID m = isStatic ? env->GetStaticMethodID(c, name, sig) : env->GetMethodID(c, name, sig);
  if (!m) {
    // A failed lookup leaves a Java exception pending; it is replaced by the C++ one.
    env->ExceptionClear();
    throw JavaError(std::string("the Java VM lacks the reflection method ") + name);
  }
  return m;
}

// Returns the cached entry points, filling them again whenever the generation has moved on, since
// classes and method ids of one VM mean nothing in another.
const Reflection& Reflect(JNIEnv* env) {
  Reflection& r = g_reflect;
  if (r.generation == g_generation) return r;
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
  // Stamped last: if a lookup above raises, the cache still counts as stale and the next call
  // starts over.
  r.generation = g_generation;
  return r;
}

// Raises a pending Java exception as JavaError, prefixed with what was being done.
void Check(JNIEnv* env, const std::string& what) {
  // Cheap when nothing is pending, so it can follow each step that may run Java code. Most JNI
  // functions must not be called while an exception is pending.
  if (!env->ExceptionCheck()) return;
  jthrowable t = env->ExceptionOccurred();
  // Has to be cleared before toString can be called on it.
  env->ExceptionClear();
  std::string text = "(exception without text)";
  if (t) {
    auto s = static_cast<jstring>(env->CallObjectMethod(t, Reflect(env).toString));
    // toString may itself throw or return null; the placeholder text then stays.
    if (env->ExceptionCheck())
      env->ExceptionClear();
    else if (s)
      text = ToUtf8(env, s);
    env->DeleteLocalRef(t);
  }
  throw JavaError(what + ": " + text);
}

// The kind of a parameter, return value or field. Arrays and boxed types such as Integer are Ref.
enum class Type { Ref, Void, Boolean, Byte, Char, Short, Int, Long, Float, Double };

Type TypeOf(JNIEnv* env, jclass c) {
  const Reflection& r = Reflect(env);
  // Class.isPrimitive is true for void too, so a void return type goes on to the name tests.
  if (!env->CallBooleanMethod(c, r.isPrimitive)) return Type::Ref;
  auto n = static_cast<jstring>(env->CallObjectMethod(c, r.className));
  std::string name = ToUtf8(env, n);
  env->DeleteLocalRef(n);
  if (name == "void") return Type::Void;
  if (name == "boolean") return Type::Boolean;
  if (name == "byte") return Type::Byte;
  if (name == "char") return Type::Char;
  if (name == "short") return Type::Short;
  if (name == "int") return Type::Int;
  if (name == "long") return Type::Long;
  if (name == "float") return Type::Float;
  // Double is the one primitive left once the others are ruled out.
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

// Gives the name in Java's own form, with dots between packages and a dollar sign before a nested
// class.
std::string ClassNameOf(JNIEnv* env, jclass c) {
  auto n = static_cast<jstring>(env->CallObjectMethod(c, Reflect(env).className));
  Check(env, "reading a class name");
  std::string s = ToUtf8(env, n);
  env->DeleteLocalRef(n);
  return s;
}

// Primitives must match exactly, with no widening or boxing: an Int argument fits neither a long
// parameter nor an Integer one. Null fits any reference parameter, which makes overloads easily
// ambiguous.
bool Accepts(JNIEnv* env, jclass param, Type t, const Arg& a) {
  switch (a.kind) {
  case Arg::Kind::Null:
    return t == Type::Ref;
  case Arg::Kind::Int:
    return t == Type::Int;
  case Arg::Kind::Long:
    return t == Type::Long;
  case Arg::Kind::Bool:
    return t == Type::Boolean;
  case Arg::Kind::String:
    // Asks whether a String can be passed as the parameter's type, so CharSequence and Object fit
    // as well.
    return t == Type::Ref && env->IsAssignableFrom(Reflect(env).stringClass, param);
  case Arg::Kind::Object:
    return t == Type::Ref && env->IsInstanceOf(static_cast<jobject>(a.object), param);
  }
  return false;
}

// A member whose parameters accept the arguments. Its references are local, so it is usable only
// inside the frame in which Resolve ran.
struct Candidate {
  jobject member;             // java.lang.reflect.Method or Constructor (local)
  std::vector<jclass> params; // local
  std::vector<Type> types;
  Type ret = Type::Void;
};

// A is at least as specific as B when each of A's parameters can be passed where B's is expected.
bool AtLeastAsSpecific(JNIEnv* env, const Candidate& a, const Candidate& b) {
  // Both lists have the same length, because Resolve keeps only members with as many parameters as
  // there are arguments.
  for (size_t i = 0; i < a.params.size(); ++i) {
    if (a.types[i] != b.types[i]) return false;
    if (a.types[i] == Type::Ref && !env->IsAssignableFrom(a.params[i], b.params[i])) return false;
  }
  return true;
}

// Lists argument kinds for error texts; a 32-bit number and a null give "(int, null)".
std::string Describe(const Args& args) {
  std::string s = "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) s += ", ";
    switch (args[i].kind) {
    case Arg::Kind::Null:
      s += "null";
      break;
    case Arg::Kind::Int:
      s += "int";
      break;
    case Arg::Kind::Long:
      s += "long";
      break;
    case Arg::Kind::Bool:
      s += "boolean";
      break;
    case Arg::Kind::String:
      s += "String";
      break;
    case Arg::Kind::Object:
      s += "object";
      break;
    }
  }
  return s + ")";
}

// Finds the method (or constructor, when `name` is empty) of `cls` that fits `args`.
Candidate Resolve(JNIEnv* env, jclass cls, std::string_view name, bool wantStatic, const Args& args,
                  const std::string& what) {
  const Reflection& r = Reflect(env);
  bool ctor = name.empty();
  // getMethods lists public methods including inherited ones, while getConstructors lists only the
  // public constructors of the class itself.
  auto members = static_cast<jobjectArray>(env->CallObjectMethod(cls, ctor ? r.getConstructors : r.getMethods));
  Check(env, what);
  std::vector<Candidate> fits;
  jsize n = env->GetArrayLength(members);
  for (jsize i = 0; i < n; ++i) {
    jobject m = env->GetObjectArrayElement(members, i);
    if (!ctor) {
      auto mn = static_cast<jstring>(env->CallObjectMethod(m, r.methodName));
      bool same = ToUtf8(env, mn) == name;
      env->DeleteLocalRef(mn);
      // The static flag has to agree as well, so an instance call does not pick a static method of
      // the same name.
      if (!same || env->CallStaticBooleanMethod(r.modifierClass, r.isStatic,
                                                env->CallIntMethod(m, r.methodModifiers)) != wantStatic) {
        env->DeleteLocalRef(m);
        continue;
      }
    }
    auto params = static_cast<jobjectArray>(env->CallObjectMethod(m, ctor ? r.ctorParams : r.methodParams));
    Check(env, what);
    // A varargs parameter counts as one array parameter here, so trailing arguments are not
    // gathered up.
    if (env->GetArrayLength(params) != static_cast<jsize>(args.size())) {
      env->DeleteLocalRef(params);
      env->DeleteLocalRef(m);
      continue;
    }
    Candidate c{m, {}, {}, Type::Void};
    bool ok = true;
    // Goes on after a mismatch, so that c.params holds each parameter class for the clean-up
    // below.
    for (size_t k = 0; k < args.size(); ++k) {
      auto p = static_cast<jclass>(env->GetObjectArrayElement(params, static_cast<jsize>(k)));
      Type t = TypeOf(env, p);
      c.params.push_back(p);
      c.types.push_back(t);
      if (!Accepts(env, p, t, args[k])) ok = false;
    }
    env->DeleteLocalRef(params);
    if (!ok) {
      // Android's local reference table is small: classes with many overloads must not fill it.
      for (jclass p : c.params) env->DeleteLocalRef(p);
      env->DeleteLocalRef(m);
      continue;
    }
    // Constructors keep the return type Void.
    if (!ctor) {
      auto rc = static_cast<jclass>(env->CallObjectMethod(m, r.methodReturn));
      c.ret = TypeOf(env, rc);
      env->DeleteLocalRef(rc);
    }
    fits.push_back(std::move(c));
  }
  Check(env, what);
  if (fits.empty())
    throw JavaError(what + ": " + ClassNameOf(env, cls) + " has no public " + (wantStatic ? "static " : "") +
                    (ctor ? std::string("constructor") : "method " + std::string(name)) + " that takes " +
                    Describe(args));
  // Picks the member that is at least as specific as all the others. For a string argument with
  // overloads taking Object, CharSequence and String, the String one wins. For null with overloads
  // taking String and Integer, neither beats the other and the call is refused.
  for (auto& a : fits) {
    bool best = true;
    for (auto& b : fits)
      if (&a != &b && !AtLeastAsSpecific(env, a, b)) best = false;
    // Members with identical parameter lists pass the test against each other, so the first one
    // listed is taken.
    if (best) return a;
  }
  throw JavaError(what + ": the call " + std::string(name) + Describe(args) + " on " + ClassNameOf(env, cls) +
                  " matches several overloads equally well");
}

// Fills the JNI argument array. No conversion is needed, since Resolve has matched each argument's
// kind to its parameter. Strings become local references, so the call must happen within the same
// frame.
std::vector<jvalue> Box(JNIEnv* env, const Args& args, const Candidate& c) {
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
      v[i].l = NewString(env, a.text);
      break;
    case Arg::Kind::Object:
      v[i].l = static_cast<jobject>(a.object);
      break;
    }
  }
  (void)c;
  return v;
}

// The kind of result the caller asked for, as opposed to Type, which is what Java declares.
enum class Want { Nothing, Object, Int, Long, Bool, String };

// Carries the one result that was asked for. The global reference in object is owned by whoever
// receives it and has to end up in a handle through Adopt.
struct Result {
  jobject object = nullptr; // global reference (Want::Object) or null
  int64_t number = 0;
  std::string text;
};

// Runs before the Java method is called, so a wrong result type is reported without side effects.
// Nothing accepts any return type, Int also takes the narrower short, byte and char, and Long
// takes int as well.
void CheckReturn(const Candidate& c, Want want, const std::string& what) {
  bool ok = true;
  switch (want) {
  case Want::Nothing:
    break;
  case Want::Object:
  case Want::String:
    // The declared type only shows that it is a reference; whether the value really is a String is
    // tested in Take.
    ok = c.ret == Type::Ref;
    break;
  case Want::Int:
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

// Turns a local result into something that outlives the frame. A null result gives an empty string
// or a null object, and for the other kinds only an empty Result comes back.
Result Take(JNIEnv* env, jobject localResult, Want want, const std::string& what) {
  Result out;
  if (want == Want::String) {
    if (localResult && !env->IsInstanceOf(localResult, Reflect(env).stringClass))
      throw JavaError(what + ": the result is no String");
    out.text = ToUtf8(env, static_cast<jstring>(localResult));
  } else if (want == Want::Object && localResult) {
    // The local reference dies with the caller's frame, so the handle needs a global one. It is
    // counted here, not in Adopt.
    out.object = env->NewGlobalRef(localResult);
    ++g_live;
  }
  return out;
}

// The common path of instance and static calls: resolve the overload, check its return type, box
// the arguments, call, then convert the result. With isStatic set, target is the class itself.
Result Invoke(jobject target, bool isStatic, std::string_view name, const Args& args, Want want,
              const std::string& what) {
  JNIEnv* env = Env();
  // Larger than the default because resolving holds a reference to each listed member's parameters
  // and to the members that fit.
  LocalFrame frame(env, 64);
  if (!target) throw NullReferenceError(what + ": the Java handle is null (released or never made)");
  jclass cls = isStatic ? static_cast<jclass>(target) : env->GetObjectClass(target);
  Candidate c = Resolve(env, cls, name, isStatic, args, what);
  CheckReturn(c, want, what);
  jmethodID mid = env->FromReflectedMethod(c.member);
  Check(env, what);
  std::vector<jvalue> v = Box(env, args, c);
  const jvalue* a = v.empty() ? nullptr : v.data();
  jobject obj = nullptr;
  int64_t num = 0;
  // Selects the static or instance form of one JNI call family. The instance form dispatches
  // virtually, so an override in the object's real class runs.
  auto call = [&](auto instanceFn, auto staticFn) {
    return isStatic ? (env->*staticFn)(cls, mid, a) : (env->*instanceFn)(target, mid, a);
  };
  switch (c.ret) {
  case Type::Void:
    call(&JNIEnv::CallVoidMethodA, &JNIEnv::CallStaticVoidMethodA);
    break;
  case Type::Ref:
    obj = call(&JNIEnv::CallObjectMethodA, &JNIEnv::CallStaticObjectMethodA);
    break;
  case Type::Boolean:
    num = call(&JNIEnv::CallBooleanMethodA, &JNIEnv::CallStaticBooleanMethodA);
    break;
  case Type::Byte:
    num = call(&JNIEnv::CallByteMethodA, &JNIEnv::CallStaticByteMethodA);
    break;
  case Type::Char:
    num = call(&JNIEnv::CallCharMethodA, &JNIEnv::CallStaticCharMethodA);
    break;
  case Type::Short:
    num = call(&JNIEnv::CallShortMethodA, &JNIEnv::CallStaticShortMethodA);
    break;
  case Type::Int:
    num = call(&JNIEnv::CallIntMethodA, &JNIEnv::CallStaticIntMethodA);
    break;
  case Type::Long:
    num = call(&JNIEnv::CallLongMethodA, &JNIEnv::CallStaticLongMethodA);
    break;
  case Type::Float:
    // The value is dropped: CheckReturn lets a float or double method through only when no result
    // is wanted.
    call(&JNIEnv::CallFloatMethodA, &JNIEnv::CallStaticFloatMethodA);
    break;
  case Type::Double:
    call(&JNIEnv::CallDoubleMethodA, &JNIEnv::CallStaticDoubleMethodA);
    break;
  }
  // A result is meaningless while an exception is pending, so this comes before the result is
  // used.
  Check(env, what);
  Result r = Take(env, obj, want, what);
  // Take leaves number at 0; the primitive result is added here, with a boolean as 0 or 1.
  r.number = num;
  return r;
}

// Builds the prefix of error texts, such as "calling java.io.File.delete"; with an empty member
// the dot is left out.
std::string What(std::string_view kind, std::string_view owner, std::string_view member) {
  return std::string(kind) + " " + std::string(owner) + (member.empty() ? "" : "." + std::string(member));
}

// FindClass wants slashes: java.io.File becomes java/io/File. The dollar sign of a nested class
// stays.
std::string JniName(std::string_view dotted) {
  std::string s(dotted);
  for (char& ch : s)
    if (ch == '.') ch = '/';
  return s;
}

// Gives a handle's reference back and nulls the handle, so a second call does nothing. It runs
// from destructors and must not raise, which is why it asks the VM directly instead of using
// Env().
void ReleaseGlobal(void*& ref, uint64_t generation) noexcept {
  if (!ref) return;
  // A reference from another generation must not reach the current VM, where the same value could
  // mean something else.
  if (g_vm && generation == g_generation) {
    JNIEnv* env = nullptr;
    if (g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK && env) {
      env->DeleteGlobalRef(static_cast<jobject>(ref));
      --g_live;
    }
  }
  ref = nullptr;
}

} // namespace

// ---- JavaObject ----

JavaObject::JavaObject(std::string_view className, const Args& args) {
  std::string what = What("constructing", className, "");
  JNIEnv* env = Env();
  LocalFrame frame(env, 64);
  jclass cls = env->FindClass(JniName(className).c_str());
  Check(env, what);
  // The empty name makes Resolve look among the constructors.
  Candidate c = Resolve(env, cls, {}, false, args, what);
  jmethodID mid = env->FromReflectedMethod(c.member);
  Check(env, what);
  std::vector<jvalue> v = Box(env, args, c);
  jobject obj = env->NewObjectA(cls, mid, v.empty() ? nullptr : v.data());
  Check(env, what);
  // Set only after the checks have passed, so a Java constructor that throws leaves no reference
  // behind.
  ref_ = env->NewGlobalRef(obj);
  ++g_live;
  generation_ = g_generation;
}

// Leaves the live count alone, because Take has already counted the reference. A null reference
// gives a null handle.
JavaObject JavaObject::Adopt(void* globalRef) {
  JavaObject o;
  o.ref_ = globalRef;
  o.generation_ = g_generation;
  return o;
}

void JavaObject::Dispose() noexcept { ReleaseGlobal(ref_, generation_); }

std::string JavaObject::ClassName() const {
  JNIEnv* env = Env();
  LocalFrame frame(env);
  if (!ref_) throw NullReferenceError("the Java handle is null");
  // Names the object's actual class, which may be a subclass of the type the Java method declared.
  return ClassNameOf(env, env->GetObjectClass(static_cast<jobject>(ref_)));
}

namespace {
// Names the object's class in error texts. It is evaluated as an argument, before Invoke starts.
std::string ObjectWhat(const JavaObject& o, std::string_view method) {
  std::string owner = "a null Java object";
  if (!o.IsNull()) {
    try {
      owner = o.ClassName();
    } catch (const std::exception&) {
      owner = "a Java object";
    }
  }
  return What("calling", owner, method);
}
} // namespace

// The instance calls differ only in the result they ask for. A null handle is passed on as it is,
// and Invoke raises for it.
void JavaObject::Call(std::string_view method, const Args& args) const {
  Invoke(static_cast<jobject>(ref_), false, method, args, Want::Nothing, ObjectWhat(*this, method));
}
JavaObject JavaObject::CallObject(std::string_view method, const Args& args) const {
  // A Java null comes back as a null handle, not as an error.
  return Adopt(Invoke(static_cast<jobject>(ref_), false, method, args, Want::Object, ObjectWhat(*this, method)).object);
}
int32_t JavaObject::CallInt(std::string_view method, const Args& args) const {
  // Loses nothing: CheckReturn admits only types of at most 32 bits for Int.
  return static_cast<int32_t>(
      Invoke(static_cast<jobject>(ref_), false, method, args, Want::Int, ObjectWhat(*this, method)).number);
}
int64_t JavaObject::CallLong(std::string_view method, const Args& args) const {
  return Invoke(static_cast<jobject>(ref_), false, method, args, Want::Long, ObjectWhat(*this, method)).number;
}
bool JavaObject::CallBool(std::string_view method, const Args& args) const {
  return Invoke(static_cast<jobject>(ref_), false, method, args, Want::Bool, ObjectWhat(*this, method)).number != 0;
}
std::string JavaObject::CallString(std::string_view method, const Args& args) const {
  // A Java null and an empty string both come back as an empty string.
  return Invoke(static_cast<jobject>(ref_), false, method, args, Want::String, ObjectWhat(*this, method)).text;
}
void JavaObject::CallStatic(std::string_view method, const Args& args) const {
  JNIEnv* env = Env();
  // Keeps the local class reference alive while Invoke works in its own inner frame.
  LocalFrame frame(env);
  // Tested here as well as in Invoke, because GetObjectClass must not be given null.
  if (!ref_) throw NullReferenceError(ObjectWhat(*this, method) + ": the Java handle is null");
  Invoke(env->GetObjectClass(static_cast<jobject>(ref_)), true, method, args, Want::Nothing, ObjectWhat(*this, method));
}
JavaObject JavaObject::CallStaticObject(std::string_view method, const Args& args) const {
  JNIEnv* env = Env();
  LocalFrame frame(env);
  if (!ref_) throw NullReferenceError(ObjectWhat(*this, method) + ": the Java handle is null");
  return Adopt(Invoke(env->GetObjectClass(static_cast<jobject>(ref_)), true, method, args, Want::Object,
                      ObjectWhat(*this, method))
                   .object);
}

// ---- JavaClass ----

JavaClass::JavaClass(std::string_view className) : name_(className) {
  JNIEnv* env = Env();
  LocalFrame frame(env);
  jclass cls = env->FindClass(JniName(className).c_str());
  // An unknown class shows up as a pending Java exception, which this turns into JavaError.
  Check(env, "finding the Java class " + name_);
  ref_ = env->NewGlobalRef(cls);
  ++g_live;
  generation_ = g_generation;
}

void JavaClass::Dispose() noexcept { ReleaseGlobal(ref_, generation_); }

// The static calls pass the class reference as the target. After Dispose it is null and Invoke
// raises.
void JavaClass::CallStatic(std::string_view method, const Args& args) const {
  Invoke(static_cast<jobject>(ref_), true, method, args, Want::Nothing, What("calling", name_, method));
}
JavaObject JavaClass::CallStaticObject(std::string_view method, const Args& args) const {
  // Take made and counted the global reference; the returned handle now owns it.
  return JavaObject::Adopt(
      Invoke(static_cast<jobject>(ref_), true, method, args, Want::Object, What("calling", name_, method)).object);
}
int32_t JavaClass::CallStaticInt(std::string_view method, const Args& args) const {
  return static_cast<int32_t>(
      Invoke(static_cast<jobject>(ref_), true, method, args, Want::Int, What("calling", name_, method)).number);
}
int64_t JavaClass::CallStaticLong(std::string_view method, const Args& args) const {
  return Invoke(static_cast<jobject>(ref_), true, method, args, Want::Long, What("calling", name_, method)).number;
}
bool JavaClass::CallStaticBool(std::string_view method, const Args& args) const {
  return Invoke(static_cast<jobject>(ref_), true, method, args, Want::Bool, What("calling", name_, method)).number != 0;
}
std::string JavaClass::CallStaticString(std::string_view method, const Args& args) const {
  return Invoke(static_cast<jobject>(ref_), true, method, args, Want::String, What("calling", name_, method)).text;
}

namespace {
// Reads a public static field; `want` says which kind the caller takes.
Result StaticField(jclass cls, const std::string& owner, std::string_view field, Want want) {
  std::string what = What("reading", owner, field);
  JNIEnv* env = Env();
  LocalFrame frame(env);
  if (!cls) throw NullReferenceError(what + ": the Java class handle is null");
  const Reflection& r = Reflect(env);
  // getField finds public fields, inherited ones included. A missing field raises a Java exception
  // that the next line passes on.
  jobject f = env->CallObjectMethod(cls, r.getField, NewString(env, field));
  Check(env, what);
  // The static read functions below must not be given the id of an instance field.
  if (!env->CallStaticBooleanMethod(r.modifierClass, r.isStatic, env->CallIntMethod(f, r.fieldModifiers)))
    throw JavaError(what + ": the field is not static");
  auto type = static_cast<jclass>(env->CallObjectMethod(f, r.fieldType));
  Type t = TypeOf(env, type);
  jfieldID id = env->FromReflectedField(f);
  Check(env, what);
  Result out;
  switch (want) {
  case Want::Int:
    // Exact, unlike method results: a short or byte field is refused here, not widened.
    if (t != Type::Int) throw JavaError(what + ": the field is " + TypeName(t) + ", not int");
    out.number = env->GetStaticIntField(cls, id);
    break;
  case Want::Object:
  case Want::String: {
    if (t != Type::Ref) throw JavaError(what + ": the field is " + TypeName(t) + ", not an object");
    jobject v = env->GetStaticObjectField(cls, id);
    Check(env, what);
    // Take applies the String test and makes the global reference, as it does for method results.
    out = Take(env, v, want, what);
    break;
  }
  default:
    throw JavaError(what + ": unsupported field kind");
  }
  Check(env, what);
  return out;
}
} // namespace

JavaObject JavaClass::GetStaticObject(std::string_view field) const {
  return JavaObject::Adopt(StaticField(static_cast<jclass>(ref_), name_, field, Want::Object).object);
}
int32_t JavaClass::GetStaticInt(std::string_view field) const {
  return static_cast<int32_t>(StaticField(static_cast<jclass>(ref_), name_, field, Want::Int).number);
}
std::string JavaClass::GetStaticString(std::string_view field) const {
  return StaticField(static_cast<jclass>(ref_), name_, field, Want::String).text;
}

// ---- JavaBridge ----

bool JavaBridge::IsAvailable() { return g_vm != nullptr; }

// Starts a new generation, so existing handles no longer release anything and the reflection cache
// is filled again on next use. The live count restarts at 0 because it covers only handles of the
// current generation.
void JavaBridge::Attach(void* javaVm) {
  if (!javaVm) throw ArgumentNullError("javaVm");
  g_vm = static_cast<JavaVM*>(javaVm);
  ++g_generation;
  g_live = 0;
}

// Only forgets the VM, which keeps running. From here on Env() raises, and disposing of an old
// handle just clears it.
void JavaBridge::Detach() {
  g_vm = nullptr;
  ++g_generation;
  g_live = 0;
}

int JavaBridge::liveHandles() { return g_live; }

} // namespace eng::java
