#pragma once
// The state behind the engine's static calls (Log, Prefs, Screen, Random, the type registry and
// enumeration names, start-up hooks, ambient light, the active render texture, the current
// selectable, caches and device counters) lives in services that the engine owns: each is made
// on first use through the current engine and destroyed with it, in the reverse order of making.
// So a fresh engine starts clean, and two engines one after another share nothing.
//
// With no engine running (before the first, between two, tools and fuzzers without one) the
// process's own set serves. It is also where what a program sets up before its engine lives
// (component types, start-up hooks, the screen of the device): a new engine starts from the
// process's types, enumeration names, hooks and screen. What must stay process-wide beyond that
// (the embedded JVM, SDL's initialisation) is listed in engine/README.md.
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng {

class ServiceSet {
public:
  ServiceSet() = default;
  ~ServiceSet();
  ServiceSet(const ServiceSet&) = delete;
  ServiceSet& operator=(const ServiceSet&) = delete;

  // The service of type T (default-constructed on first use).
  template <typename T>
  T& Get() {
    if (T* t = Find<T>()) return *t;
    auto holder = std::make_unique<Holder<T>>();
    T& ref = holder->value;
    byType_[typeid(T)] = &ref;
    made_.push_back(std::move(holder));
    return ref;
  }
  template <typename T>
  T* Find() {
    auto it = byType_.find(typeid(T));
    return it == byType_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // The current engine's set, or the process's when no engine runs.
  static ServiceSet& Current();
  // The process's set (what outlives engines; see above).
  static ServiceSet& Process();
  // Whether `Current()` is the set of an engine.
  static bool engineRunning();

private:
  struct HolderBase {
    virtual ~HolderBase() = default;
  };
  template <typename T>
  struct Holder final : HolderBase {
    T value;
  };
  std::vector<std::unique_ptr<HolderBase>> made_;
  std::unordered_map<std::type_index, void*> byType_;
};

// The current engine's service of type T (the process's with no engine running).
template <typename T>
T& CurrentService() {
  return ServiceSet::Current().Get<T>();
}

// The running engine's service of type T if it has made one; null with no engine running (the
// process's set is not asked) or before its first use. For calls that must cost nothing and
// make nothing where nobody set the service up.
template <typename T>
T* FindEngineService() {
  return ServiceSet::engineRunning() ? ServiceSet::Current().Find<T>() : nullptr;
}

// Like CurrentService, but an engine's service starts from the process's: for what a program sets
// up before it makes its engine (component types, enumeration names, start-up hooks, the screen of
// the device, the SDKs in use, the console settings of the log). This is the one way a new engine
// takes anything from the process. The start is a copy, or `fresh.InheritFrom(process)` where the
// service defines it (a partial or deep copy); what the engine changes later stays its own.
template <typename T>
T& InheritedService() {
  ServiceSet& set = ServiceSet::Current();
  if (T* t = set.Find<T>()) return *t;
  T& t = set.Get<T>();
  if (&set != &ServiceSet::Process()) {
    const T& process = ServiceSet::Process().Get<T>();
    if constexpr (requires { t.InheritFrom(process); })
      t.InheritFrom(process);
    else
      t = process;
  }
  return t;
}

// A static data member whose value the current engine owns: it reads and assigns like a plain
// static field, but every engine (and the process, with none running) holds a value of its own,
// made from the state's defaults on first use and destroyed with its engine. `Member` points into
// a default-constructible state struct; the field object itself holds nothing.
template <auto Member>
class EngineField;
template <typename S, typename T, T S::*Member>
class EngineField<Member> {
public:
  constexpr EngineField() = default;
  T& get() const { return CurrentService<S>().*Member; }
  operator T&() const { return get(); } // NOLINT(google-explicit-constructor): reads like the field
  T* operator->() const { return &get(); }
  template <typename U>
  const EngineField& operator=(U&& value) const {
    get() = std::forward<U>(value);
    return *this;
  }
};

} // namespace eng
