// The parts of the Java bridge that need no JNI; without a JDK at build time every call raises.
#include "engine/platform/JavaBridge.hpp"

#include <utility>

namespace eng::java {

// An empty wrapper is passed as a Java null. `v` is const and keeps its reference, so it remains
// the one to dispose of it.
Arg::Arg(const JavaObject& v) : kind(v.isNull() ? Kind::Null : Kind::Object), object(v.raw()) {}

// The source is left with a null reference, so its destructor does not release what the new object
// now holds. The generation travels with the reference it belongs to.
JavaObject::JavaObject(JavaObject&& o) noexcept : ref_(std::exchange(o.ref_, nullptr)), generation_(o.generation_) {}
JavaObject& JavaObject::operator=(JavaObject&& o) noexcept {
  // Assigning an object to itself must do nothing: Dispose would drop the very reference about to
  // be taken.
  if (this != &o) {
    Dispose();
    ref_ = std::exchange(o.ref_, nullptr);
    generation_ = o.generation_;
  }
  return *this;
}
JavaObject::~JavaObject() { Dispose(); }

// Moves the name along with the reference; the source's null reference leaves its destructor
// nothing to release.
JavaClass::JavaClass(JavaClass&& o) noexcept
    : name_(std::move(o.name_)), ref_(std::exchange(o.ref_, nullptr)), generation_(o.generation_) {}
JavaClass& JavaClass::operator=(JavaClass&& o) noexcept {
  if (this != &o) {
    // The reference held so far is given up before it is overwritten, or it would be lost.
    Dispose();
    name_ = std::move(o.name_);
    ref_ = std::exchange(o.ref_, nullptr);
    generation_ = o.generation_;
  }
  return *this;
}
JavaClass::~JavaClass() { Dispose(); }

#ifndef QUORVEL_HAS_JNI
namespace {
// Being noreturn lets the functions below that promise a value end with this call and no return
// statement.
[[noreturn]] void Unavailable() {
  throw InvalidOperationError("the Java bridge is not available on this platform (built without JNI)");
}
} // namespace

JavaObject::JavaObject(std::string_view, const Args&) { Unavailable(); }
// Destructors and the noexcept moves come through here, so this must not raise. Without a VM there
// is nothing to release, and clearing the pointer is enough.
void JavaObject::Dispose() noexcept { ref_ = nullptr; }
void JavaObject::Call(std::string_view, const Args&) const { Unavailable(); }
JavaObject JavaObject::CallObject(std::string_view, const Args&) const { Unavailable(); }
int32_t JavaObject::CallInt(std::string_view, const Args&) const { Unavailable(); }
int64_t JavaObject::CallLong(std::string_view, const Args&) const { Unavailable(); }
bool JavaObject::CallBool(std::string_view, const Args&) const { Unavailable(); }
std::string JavaObject::CallString(std::string_view, const Args&) const { Unavailable(); }
void JavaObject::CallStatic(std::string_view, const Args&) const { Unavailable(); }
JavaObject JavaObject::CallStaticObject(std::string_view, const Args&) const { Unavailable(); }
std::string JavaObject::ClassName() const { Unavailable(); }
JavaObject JavaObject::Adopt(void*) { Unavailable(); }

JavaClass::JavaClass(std::string_view) { Unavailable(); }
void JavaClass::Dispose() noexcept { ref_ = nullptr; }
void JavaClass::CallStatic(std::string_view, const Args&) const { Unavailable(); }
JavaObject JavaClass::CallStaticObject(std::string_view, const Args&) const { Unavailable(); }
int32_t JavaClass::CallStaticInt(std::string_view, const Args&) const { Unavailable(); }
int64_t JavaClass::CallStaticLong(std::string_view, const Args&) const { Unavailable(); }
bool JavaClass::CallStaticBool(std::string_view, const Args&) const { Unavailable(); }
std::string JavaClass::CallStaticString(std::string_view, const Args&) const { Unavailable(); }
JavaObject JavaClass::GetStaticObject(std::string_view) const { Unavailable(); }
int32_t JavaClass::GetStaticInt(std::string_view) const { Unavailable(); }
std::string JavaClass::GetStaticString(std::string_view) const { Unavailable(); }

// Answers instead of raising, so callers can test for the bridge before using it.
bool JavaBridge::IsAvailable() { return false; }
void JavaBridge::Attach(void*) { Unavailable(); }
// Does nothing rather than raise, so shutdown code can call it whether or not there was a bridge
// to attach.
void JavaBridge::Detach() {}
int JavaBridge::liveHandles() { return 0; }
int JavaBridge::reflectionReads() { return 0; }
#endif

} // namespace eng::java
