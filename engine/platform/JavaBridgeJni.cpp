// The Java bridge on JNI: the facade (JavaObject, JavaClass, JavaBridge). Every operation runs
// inside its own local-reference frame, so nothing but the global references of the handles it
// returns outlives it. The pieces it is made of are listed in JniInternal.hpp.
#include "engine/platform/JniInternal.hpp"

namespace eng::java {

using namespace jni;

namespace {

// Calls through JavaObject and JavaClass both end here: resolve the overload, check its return
// type, box the arguments, call, raise a Java exception, convert the result. For a static call
// `target` is the class itself; for an instance call it is the object, whose runtime class is
// searched. An object in the Result is a global reference that the caller has to adopt.
Result Invoke(jobject target, bool isStatic, std::string_view name, const Args& args, Want want,
              const std::string& what) {
  JNIEnv* env = Env();
  LocalFrame frame(env, 64);
  if (!target) throw NullReferenceError(what + ": the Java handle is null (released or never made)");
  jclass cls = isStatic ? static_cast<jclass>(target) : env->GetObjectClass(target);
  Candidate c = Resolve(env, cls, name, isStatic, args, what);
  // Checked before the call, so a method with an unsuitable return type raises without having run.
  CheckReturn(c, want, what);
  jmethodID mid = c.method;
  std::vector<jvalue> v = Box(env, args);
  const jvalue* a = v.empty() ? nullptr : v.data();
  jobject obj = nullptr;
  int64_t num = 0;
  auto call = [&](auto instanceFn, auto staticFn) {
    return isStatic ? (env->*staticFn)(cls, mid, a) : (env->*instanceFn)(target, mid, a);
  };
  // JNI requires the Call function that matches the declared return type, so the switch goes by
  // c.ret, not by `want`. A method returning short 7 and read by CallInt runs CallShortMethodA and
  // leaves num = 7.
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
  // The value is dropped: CheckReturn lets float and double through only when the caller wants
  // nothing back.
  case Type::Float:
    call(&JNIEnv::CallFloatMethodA, &JNIEnv::CallStaticFloatMethodA);
    break;
  case Type::Double:
    call(&JNIEnv::CallDoubleMethodA, &JNIEnv::CallStaticDoubleMethodA);
    break;
  }
  // Has to come before Take, which makes further JNI calls: these are not allowed while an
  // exception is pending, and obj means nothing after a throw.
  Check(env, what);
  Result r = Take(env, obj, want, what);
  r.number = num;
  return r;
}

// An empty member leaves out the dot: "calling", "java.io.File" and "exists" give "calling
// java.io.File.exists", while "constructing", "java.io.File" and "" give "constructing
// java.io.File".
std::string What(std::string_view kind, std::string_view owner, std::string_view member) {
  return std::string(kind) + " " + std::string(owner) + (member.empty() ? "" : "." + std::string(member));
}

// FindClass expects slashes between packages. The `$` of a nested class stays, so
// "android.os.Build$VERSION" becomes "android/os/Build$VERSION".
std::string JniName(std::string_view dotted) {
  std::string s(dotted);
  for (char& ch : s)
    if (ch == '.') ch = '/';
  return s;
}

// Deletes the reference only if it was made under the current generation; an older one is just
// forgotten, because it may belong to a VM that is gone. GetEnv is called directly, since Env()
// can throw and this function is noexcept. Clearing `ref` makes a second release a no-op.
void ReleaseGlobal(void*& ref, uint64_t generation) noexcept {
  if (!ref) return;
  if (Vm().vm && generation == Vm().generation) {
    JNIEnv* env = nullptr;
    if (Vm().vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK && env) {
      env->DeleteGlobalRef(static_cast<jobject>(ref));
      --Vm().live;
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
  Candidate c = Resolve(env, cls, {}, false, args, what);
  jmethodID mid = c.method;
  std::vector<jvalue> v = Box(env, args);
  jobject obj = env->NewObjectA(cls, mid, v.empty() ? nullptr : v.data());
  Check(env, what);
  // Only a global reference outlives the frame. ref_ is set after the last check, so a Java
  // constructor that throws leaves no reference behind.
  ref_ = env->NewGlobalRef(obj);
  ++Vm().live;
  generation_ = Vm().generation;
}

// Does not raise the live count, because Take has already counted the reference it made. The
// handle gets the current generation, so the reference has to come from the VM attached now. A
// null argument gives a null handle, which is how a Java null result reaches the caller.
JavaObject JavaObject::Adopt(void* globalRef) {
  JavaObject o;
  o.ref_ = globalRef;
  o.generation_ = Vm().generation;
  return o;
}

void JavaObject::Dispose() noexcept { ReleaseGlobal(ref_, generation_); }

std::string JavaObject::ClassName() const {
  JNIEnv* env = Env();
  LocalFrame frame(env);
  if (!ref_) throw NullReferenceError("the Java handle is null");
  return ClassNameOf(env, env->GetObjectClass(static_cast<jobject>(ref_)));
}

namespace {
std::string ObjectWhat(const JavaObject& o, std::string_view method) {
  std::string owner = "a null Java object";
  if (!o.isNull()) {
    // Building the error text must not replace the real error: without a VM ClassName throws, and
    // Invoke then raises the proper exception itself.
    try {
      owner = o.ClassName();
    } catch (const std::exception&) {
      owner = "a Java object";
    }
  }
  return What("calling", owner, method);
}
} // namespace

void JavaObject::Call(std::string_view method, const Args& args) const {
  Invoke(static_cast<jobject>(ref_), false, method, args, Want::Nothing, ObjectWhat(*this, method));
}
JavaObject JavaObject::CallObject(std::string_view method, const Args& args) const {
  return Adopt(Invoke(static_cast<jobject>(ref_), false, method, args, Want::Object, ObjectWhat(*this, method)).object);
}
int32_t JavaObject::CallInt(std::string_view method, const Args& args) const {
  // Narrowing loses nothing, as CheckReturn admits only int, short, byte and char here.
  return static_cast<int32_t>(
      Invoke(static_cast<jobject>(ref_), false, method, args, Want::Int, ObjectWhat(*this, method)).number);
}
int64_t JavaObject::CallLong(std::string_view method, const Args& args) const {
  return Invoke(static_cast<jobject>(ref_), false, method, args, Want::Long, ObjectWhat(*this, method)).number;
}
bool JavaObject::CallBool(std::string_view method, const Args& args) const {
  return Invoke(static_cast<jobject>(ref_), false, method, args, Want::Bool, ObjectWhat(*this, method)).number != 0;
}
// A Java null comes back as an empty string, so the caller cannot tell the two apart.
std::string JavaObject::CallString(std::string_view method, const Args& args) const {
  return Invoke(static_cast<jobject>(ref_), false, method, args, Want::String, ObjectWhat(*this, method)).text;
}
void JavaObject::CallStatic(std::string_view method, const Args& args) const {
  JNIEnv* env = Env();
  // This outer frame keeps the class reference from GetObjectClass alive while Invoke works in a
  // frame of its own.
  LocalFrame frame(env);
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
  Check(env, "finding the Java class " + name_);
  ref_ = env->NewGlobalRef(cls);
  ++Vm().live;
  generation_ = Vm().generation;
}

void JavaClass::Dispose() noexcept { ReleaseGlobal(ref_, generation_); }

void JavaClass::CallStatic(std::string_view method, const Args& args) const {
  Invoke(static_cast<jobject>(ref_), true, method, args, Want::Nothing, What("calling", name_, method));
}
JavaObject JavaClass::CallStaticObject(std::string_view method, const Args& args) const {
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
  // Class.getField finds public fields only, inherited ones included; otherwise it throws
  // NoSuchFieldException, which Check turns into JavaError.
  jobject f = env->CallObjectMethod(cls, r.getField, NewString(env, field));
  Check(env, what);
  if (!env->CallStaticBooleanMethod(r.modifierClass, r.isStatic, env->CallIntMethod(f, r.fieldModifiers)))
    throw JavaError(what + ": the field is not static");
  auto type = static_cast<jclass>(env->CallObjectMethod(f, r.fieldType));
  Type t = TypeOf(env, type);
  jfieldID id = env->FromReflectedField(f);
  Check(env, what);
  Result out;
  switch (want) {
  case Want::Int:
    // Unlike a method's return value, a field gets no widening: a short or byte field is refused
    // here.
    if (t != Type::Int) throw JavaError(what + ": the field is " + TypeName(t) + ", not int");
    out.number = env->GetStaticIntField(cls, id);
    break;
  case Want::Object:
  case Want::String: {
    if (t != Type::Ref) throw JavaError(what + ": the field is " + TypeName(t) + ", not an object");
    jobject v = env->GetStaticObjectField(cls, id);
    Check(env, what);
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

bool JavaBridge::IsAvailable() { return Vm().vm != nullptr; }

void JavaBridge::Attach(void* javaVm) {
  if (!javaVm) throw ArgumentNullError("javaVm");
  Vm().vm = static_cast<JavaVM*>(javaVm);
  // One step outdates the older handles, the reflection table and the method cache, since each of
  // them compares its own generation with this one.
  ++Vm().generation;
  // The count restarts because ReleaseGlobal does not decrement it for handles of an earlier
  // generation.
  Vm().live = 0;
}

// Deletes no reference and does not shut the VM down. Handles still held are merely cleared when
// released, and Env() raises until the next Attach.
void JavaBridge::Detach() {
  Vm().vm = nullptr;
  ++Vm().generation;
  Vm().live = 0;
}

int JavaBridge::liveHandles() { return Vm().live; }
int JavaBridge::reflectionReads() { return ReflectionReads(); }

} // namespace eng::java
