/*
 * Picks the Java method or constructor that a call means from its name, staticness and argument
 * kinds. Resolve gets the members of that name from MembersOf, which reads them by reflection once
 * and from the cache afterwards, keeps those whose parameters accept the arguments, and returns
 * the most specific. The cache is shared by the whole process and emptied when the VM generation
 * has changed, so that method IDs and class references of an earlier VM are not used.
 */
#include <map>
#include <memory>
#include <utility>

#include "engine/platform/JniInternal.hpp"

namespace eng::java::jni {

namespace {

// Primitives match exactly, without Java's widening or boxing: an int32_t argument fits an int
// parameter, but neither a long nor an Integer. A string fits String, CharSequence or Object,
// since a String can be assigned to each.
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
    return t == Type::Ref && env->IsAssignableFrom(Reflect(env).stringClass, param);
  case Arg::Kind::Object:
    return t == Type::Ref && env->IsInstanceOf(static_cast<jobject>(a.object), param);
  }
  return false;
}

// One public method or constructor of a class, as reflection describes it.
struct Member {
  jmethodID method = nullptr;
  std::vector<jclass> params; // global references
  std::vector<Type> types;
  Type ret = Type::Void;
};

// A is at least as specific as B when each of A's parameters can be passed where B's is expected.
bool AtLeastAsSpecific(JNIEnv* env, const Member& a, const Member& b) {
  // Both lists have the same length, because Resolve keeps only members with as many parameters as
  // there are arguments. For f(String) and f(Object), String is assignable to Object but not the
  // reverse, so only f(String) is at least as specific as the other.
  for (size_t i = 0; i < a.params.size(); ++i) {
    if (a.types[i] != b.types[i]) return false;
    if (a.types[i] == Type::Ref && !env->IsAssignableFrom(a.params[i], b.params[i])) return false;
  }
  return true;
}

// The public members of each class the bridge has called, by name and staticness (constructors
// under the empty name). A loaded class's members never change, and the cache holds the class,
// so it cannot unload: reflection runs once per class and name, not on every call. Kept per
// attached VM.
struct CachedClass {
  jclass cls = nullptr; // global reference
  std::map<std::pair<std::string, bool>, std::vector<Member>> members;
};
struct MethodCache {
  uint64_t generation = ~0ull;
  // Held by pointer, so a CachedClass stays in place when the vector grows and the lists MembersOf
  // has returned stay valid until the cache is cleared.
  std::vector<std::unique_ptr<CachedClass>> classes;
  int reads = 0;
};
MethodCache& Cache() {
  static MethodCache cache;
  return cache;
}

const std::vector<Member>& MembersOf(JNIEnv* env, jclass cls, std::string_view name, bool wantStatic,
                                     const std::string& what) {
  MethodCache& cache = Cache();
  if (cache.generation != Vm().generation) {
    cache.classes.clear(); // the references belonged to an earlier VM
    cache.generation = Vm().generation;
  }
  CachedClass* entry = nullptr;
  // Compared by identity, not by name: classes of the same name from two class loaders get
  // separate entries.
  for (auto& c : cache.classes)
    if (env->IsSameObject(c->cls, cls)) entry = c.get();
  if (!entry) {
    auto c = std::make_unique<CachedClass>();
    c->cls = static_cast<jclass>(env->NewGlobalRef(cls));
    entry = c.get();
    cache.classes.push_back(std::move(c));
  }
  bool ctor = name.empty();
  // Constructors have no static form, so their key holds false whatever the caller passed.
  auto key = std::make_pair(std::string(name), !ctor && wantStatic);
  if (auto it = entry->members.find(key); it != entry->members.end()) return it->second;

  ++cache.reads;
  const Reflection& r = Reflect(env);
  // getMethods includes inherited public methods; getConstructors gives only the class's own.
  auto members = static_cast<jobjectArray>(env->CallObjectMethod(cls, ctor ? r.getConstructors : r.getMethods));
  Check(env, what);
  std::vector<Member> out;
  jsize n = env->GetArrayLength(members);
  for (jsize i = 0; i < n; ++i) {
    jobject m = env->GetObjectArrayElement(members, i);
    if (!ctor) {
      auto mn = static_cast<jstring>(env->CallObjectMethod(m, r.methodName));
      bool same = ToUtf8(env, mn) == name;
      env->DeleteLocalRef(mn);
      if (!same || env->CallStaticBooleanMethod(r.modifierClass, r.isStatic,
                                                env->CallIntMethod(m, r.methodModifiers)) != wantStatic) {
        env->DeleteLocalRef(m);
        continue;
      }
    }
    auto params = static_cast<jobjectArray>(env->CallObjectMethod(m, ctor ? r.ctorParams : r.methodParams));
    Check(env, what);
    Member member;
    jsize pn = env->GetArrayLength(params);
    for (jsize k = 0; k < pn; ++k) {
      // Android's local reference table is small: classes with many overloads must not fill it.
      auto p = static_cast<jclass>(env->GetObjectArrayElement(params, k));
      member.types.push_back(TypeOf(env, p));
      member.params.push_back(static_cast<jclass>(env->NewGlobalRef(p)));
      env->DeleteLocalRef(p);
    }
    env->DeleteLocalRef(params);
    if (!ctor) {
      auto rc = static_cast<jclass>(env->CallObjectMethod(m, r.methodReturn));
      member.ret = TypeOf(env, rc);
      env->DeleteLocalRef(rc);
    }
    member.method = env->FromReflectedMethod(m);
    Check(env, what);
    env->DeleteLocalRef(m);
    out.push_back(std::move(member));
  }
  env->DeleteLocalRef(members);
  Check(env, what);
  // An empty list is stored too, so a name without a match is not looked up through reflection
  // again.
  return entry->members.emplace(key, std::move(out)).first->second;
}

} // namespace

// Used in error texts: an int32_t and a string give "(int, String)", no arguments give "()".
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

Candidate Resolve(JNIEnv* env, jclass cls, std::string_view name, bool wantStatic, const Args& args,
                  const std::string& what) {
  bool ctor = name.empty();
  const std::vector<Member>& members = MembersOf(env, cls, name, wantStatic, what);
  std::vector<const Member*> fits;
  for (const Member& m : members) {
    if (m.params.size() != args.size()) continue;
    bool ok = true;
    for (size_t k = 0; k < args.size() && ok; ++k) ok = Accepts(env, m.params[k], m.types[k], args[k]);
    if (ok) fits.push_back(&m);
  }
  Check(env, what);
  if (fits.empty())
    throw JavaError(what + ": " + ClassNameOf(env, cls) + " has no public " + (wantStatic ? "static " : "") +
                    (ctor ? std::string("constructor") : "method " + std::string(name)) + " that takes " +
                    Describe(args));
  // The winner must be at least as specific as every other fit. Given a string, f(String) wins
  // over f(Object), but between f(CharSequence) and f(Comparable) neither converts to the other
  // and the call raises. Two fits with identical parameters both qualify, and the first one found
  // is taken.
  for (const Member* a : fits) {
    bool best = true;
    for (const Member* b : fits)
      if (a != b && !AtLeastAsSpecific(env, *a, *b)) best = false;
    // The lists are copied, but the class references in them still belong to the cache and must
    // not be deleted by the caller.
    if (best) return Candidate{a->method, a->params, a->types, a->ret};
  }
  throw JavaError(what + ": the call " + std::string(name) + Describe(args) + " on " + ClassNameOf(env, cls) +
                  " matches several overloads equally well");
}

// Counts on across VMs: a new generation clears the cached classes but not this number.
int ReflectionReads() { return Cache().reads; }

} // namespace eng::java::jni
