#pragma once
// Engine objects and the handles that refer to them.
//
// Every engine object (scene object, component, asset, data object) has a small shared control
// block. A Ref<T> holds the control block, never the object's memory: when the engine destroys the
// object, the block's pointer is cleared, so a Ref can never dangle. A Ref answers the two
// questions game code asks:
//   isNull()  - the plain reference test: only an empty handle is absent;
//   isAlive() - the aliveness test: a destroyed object counts as absent too (operator bool).
// Using a Ref whose object is gone raises MissingReferenceError; an empty one, NullReferenceError.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "engine/core/Errors.hpp"

namespace eng {

class Object;

namespace detail {
struct ControlBlock {
  Object* obj = nullptr; // cleared when the object is destroyed
  uint32_t refs = 0;     // handles, plus one held by the living object
};
inline void Retain(ControlBlock* cb) {
  if (cb) ++cb->refs;
}
// Out of line: the compiler cannot see that a block is only freed at its last reference, and
// warns of a use after free wherever a release is inlined next to another.
void FreeBlock(ControlBlock* cb);
inline void Release(ControlBlock* cb) {
  if (cb && --cb->refs == 0) FreeBlock(cb);
}
std::string TypeNameOf(const std::type_info& t); // readable class name
// Messages name types without the namespaces given here ("Transform", not "eng::Transform"); the
// engine leaves out its own, a library registers its namespace with its types ("Quorvel::").
void LeaveOutOfTypeNames(std::string ns);
} // namespace detail

// Flags that say how an object is kept and shown (values as the editor tooling expects them).
enum class HideFlags : uint32_t {
  None = 0,
  HideInHierarchy = 1,
  HideInInspector = 2,
  DontSaveInEditor = 4,
  NotEditable = 8,
  DontSaveInBuild = 16,
  DontUnloadUnusedAsset = 32,
  DontSave = 52,
  HideAndDontSave = 61,
};
constexpr HideFlags operator|(HideFlags a, HideFlags b) {
  return static_cast<HideFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr HideFlags operator&(HideFlags a, HideFlags b) {
  return static_cast<HideFlags>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr bool HasAll(HideFlags v, HideFlags mask) { return (v & mask) == mask; }

template <typename T>
class Ref;

class Object {
public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Engine objects live in the engine's object memory (engine/core/ObjectMemory.hpp).
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
  static void operator delete(void* p, std::size_t size) noexcept;
  static void operator delete(void* p, std::size_t, std::align_val_t align) noexcept {
    ::operator delete(p, align);
  }

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  HideFlags hideFlags() const { return hideFlags_; }
  void SetHideFlags(HideFlags f) { hideFlags_ = f; }
  uint64_t instanceId() const { return id_; }
  // Readable class name of the most derived type ("GameManager").
  std::string TypeName() const { return detail::TypeNameOf(typeid(*this)); }

  // Asks the engine to destroy the object at the end of the current frame (scene objects and
  // components), or at once for assets and data objects. Destroying twice is harmless.
  static void Destroy(const Ref<Object>& obj);
  // Destroys at once. Not allowed for scene objects while the frame loop is walking them.
  static void DestroyImmediate(const Ref<Object>& obj);

  bool isDestroyPending() const { return destroyPending_; }

  detail::ControlBlock* controlBlock() const { return cb_; }

protected:
  // Called by the engine when the object is carried out of existence, before its memory goes.
  virtual void OnObjectDestroy() {}

private:
  friend class Engine;
  friend class GameObject;
  friend class Component;
  detail::ControlBlock* cb_;
  std::string name_;
  HideFlags hideFlags_ = HideFlags::None;
  uint64_t id_;
  bool destroyPending_ = false;
};

// A handle to an engine object, or to an interface that an engine object implements.
template <typename T>
class Ref {
public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // From a live object; T must be the object's class or one of its bases.
  template <typename U>
  requires std::is_convertible_v<U*, T*> && std::is_base_of_v<Object, U> Ref(U* p)
      : cb_(p ? p->controlBlock() : nullptr), ptr_(p) {
    detail::Retain(cb_);
  }
  // Any object with an interface pointer into it.
  static Ref FromParts(detail::ControlBlock* cb, T* p) {
    Ref r;
    r.cb_ = p ? cb : nullptr;
    r.ptr_ = p;
    detail::Retain(r.cb_);
    return r;
  }

  Ref(const Ref& o) : cb_(o.cb_), ptr_(o.ptr_) { detail::Retain(cb_); }
  Ref(Ref&& o) noexcept : cb_(o.cb_), ptr_(o.ptr_) {
    o.cb_ = nullptr;
    o.ptr_ = nullptr;
  }
  template <typename U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : cb_(o.cb_), ptr_(o.ptr_) { detail::Retain(cb_); }
  Ref& operator=(Ref o) noexcept {
    std::swap(cb_, o.cb_);
    std::swap(ptr_, o.ptr_);
    return *this;
  }
  ~Ref() { detail::Release(cb_); }

  // Plain reference test: true only for an empty handle.
  bool isNull() const { return cb_ == nullptr; }
  // Aliveness test: false for an empty handle and for a destroyed object.
  bool isAlive() const { return cb_ && cb_->obj; }
  explicit operator bool() const { return isAlive(); }

  // The object; raises NullReferenceError or MissingReferenceError when it is not there.
  T* Get() const {
    if (!cb_) throw NullReferenceError("Object reference not set to an instance of an object (" + TargetName() + ")");
    if (!cb_->obj)
      throw MissingReferenceError("The object of type '" + TargetName() +
                                  "' has been destroyed but you are still trying to access it.");
    return ptr_;
  }
  T* TryGet() const { return isAlive() ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }

  // The engine object behind the handle (null when empty or destroyed).
  Object* object() const { return cb_ ? cb_->obj : nullptr; }

  template <typename U>
  Ref<U> As() const {
    Object* o = object();
    if (!o) return {};
    U* u = dynamic_cast<U*>(o);
    return Ref<U>::FromParts(cb_, u);
  }

  // Same object (or both empty). A destroyed object stays equal to itself.
  template <typename U>
  bool operator==(const Ref<U>& o) const {
    return cb_ == o.cb_;
  }
  bool operator==(std::nullptr_t) const = delete; // say isNull() or isAlive()
  bool Is(const Object* o) const { return o && cb_ == o->controlBlock(); }

private:
  template <typename U>
  friend class Ref;
  std::string TargetName() const { return detail::TypeNameOf(typeid(T)); }
  detail::ControlBlock* cb_ = nullptr;
  T* ptr_ = nullptr;
};

template <typename T>
Ref<T> MakeRef(T* p) {
  return Ref<T>(p);
}

// A handle to interface I of an engine object.
template <typename I>
Ref<I> InterfaceRef(Object* o) {
  if (!o) return {};
  return Ref<I>::FromParts(o->controlBlock(), dynamic_cast<I*>(o));
}

} // namespace eng
