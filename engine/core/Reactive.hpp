#pragma once
// Observable values and event streams.
//
// Subscribers are notified synchronously, in the order in which they subscribed. A subscriber
// that disposes itself or others during a notification is not called again; one that
// subscribes during a notification first hears the next one. A subscription tied to a
// component with AddTo ends when that component's scene object is destroyed.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Disposable.hpp"
#include "engine/core/GameObject.hpp"

namespace eng {

struct Unit {
  friend bool operator==(Unit, Unit) { return true; }
};

namespace detail {
template <typename T>
struct ObserverList {
  struct Node {
    std::function<void(const T&)> fn;
    bool alive = true;
  };
  std::vector<std::shared_ptr<Node>> nodes;
  int notifying = 0;

  [[nodiscard]] DisposablePtr Add(std::function<void(const T&)> fn, const std::shared_ptr<ObserverList>& self) {
    auto node = std::make_shared<Node>(Node{std::move(fn), true});
    nodes.push_back(node);
    std::weak_ptr<ObserverList> weakSelf = self;
    std::weak_ptr<Node> weakNode = node;
    return MakeDisposable([weakSelf, weakNode] {
      auto n = weakNode.lock();
      if (n) n->alive = false;
      if (auto s = weakSelf.lock(); s && s->notifying == 0) s->Compact();
    });
  }
  void Compact() {
    std::erase_if(nodes, [](auto& n) { return !n->alive; });
  }
  void Notify(const T& v) {
    if (nodes.empty()) return;
    auto snapshot = nodes; // subscribers added now hear the next notification
    ++notifying;
    struct Guard {
      ObserverList* l;
      ~Guard() {
        if (--l->notifying == 0) l->Compact();
      }
    } guard{this};
    for (auto& n : snapshot)
      if (n->alive) n->fn(v);
  }
  size_t Count() const {
    size_t c = 0;
    for (auto& n : nodes) c += n->alive;
    return c;
  }
};
} // namespace detail

// A stream of values that can be subscribed to, filtered and mapped.
template <typename T>
class Observable {
public:
  using Observer = std::function<void(const T&)>;
  using SubscribeFn = std::function<DisposablePtr(Observer)>;

  Observable() = default;
  explicit Observable(SubscribeFn fn) : subscribe_(std::move(fn)) {}

  [[nodiscard]] DisposablePtr Subscribe(Observer fn) const {
    if (!subscribe_) throw NullReferenceError("subscribed to an empty observable");
    return subscribe_(std::move(fn));
  }
  // Only the values for which `pred` holds.
  Observable Where(std::function<bool(const T&)> pred) const {
    auto src = subscribe_;
    return Observable([src, pred](Observer fn) {
      return src([pred, fn](const T& v) {
        if (pred(v)) fn(v);
      });
    });
  }
  template <typename F, typename R = std::invoke_result_t<F, const T&>>
  Observable<R> Select(F f) const {
    auto src = subscribe_;
    return Observable<R>(
        [src, f](typename Observable<R>::Observer fn) { return src([f, fn](const T& v) { fn(f(v)); }); });
  }
  // Drops the first n values (for a property: the current value handed over on subscription).
  Observable Skip(int n) const {
    auto src = subscribe_;
    return Observable([src, n](Observer fn) {
      auto left = std::make_shared<int>(n);
      return src([left, fn](const T& v) {
        if (*left > 0)
          --*left;
        else
          fn(v);
      });
    });
  }
  Observable<Unit> AsUnit() const {
    return Select([](const T&) { return Unit{}; });
  }

private:
  SubscribeFn subscribe_;
};

// A value whose subscribers hear it at once when they subscribe, then on every change.
template <typename T>
class ReactiveProperty {
  struct State : detail::ObserverList<T> {
    T value{};
  };

public:
  ReactiveProperty() : s_(std::make_shared<State>()) {}
  explicit ReactiveProperty(T initial) : s_(std::make_shared<State>()) { s_->value = std::move(initial); }
  ReactiveProperty(const ReactiveProperty&) = delete;
  ReactiveProperty& operator=(const ReactiveProperty&) = delete;

  const T& value() const { return s_->value; }
  // Notifies the subscribers only when the value changes.
  void SetValue(T v) {
    if (v == s_->value) return;
    s_->value = std::move(v);
    T copy = s_->value;
    s_->Notify(copy);
  }
  // Notifies even when the value is unchanged.
  void SetValueAndForceNotify(T v) {
    s_->value = std::move(v);
    T copy = s_->value;
    s_->Notify(copy);
  }

  [[nodiscard]] DisposablePtr Subscribe(std::function<void(const T&)> fn) const {
    return SubscribeTo(s_, std::move(fn));
  }
  Observable<T> AsObservable() const {
    auto state = s_;
    return Observable<T>([state](std::function<void(const T&)> fn) { return SubscribeTo(state, std::move(fn)); });
  }
  size_t subscriberCount() const { return s_->Count(); }

private:
  static DisposablePtr SubscribeTo(const std::shared_ptr<State>& state, std::function<void(const T&)> fn) {
    std::shared_ptr<detail::ObserverList<T>> list = state;
    auto d = state->Add(fn, list);
    T copy = state->value;
    fn(copy);
    return d;
  }
  std::shared_ptr<State> s_;
};

using BoolReactiveProperty = ReactiveProperty<bool>;
using IntReactiveProperty = ReactiveProperty<int>;

// Passes each value it is given to its current subscribers.
template <typename T = Unit>
class Subject {
public:
  Subject() : list_(std::make_shared<detail::ObserverList<T>>()) {}
  Subject(const Subject&) = delete;
  Subject& operator=(const Subject&) = delete;

  void OnNext(const T& v) { list_->Notify(v); }
  [[nodiscard]] DisposablePtr Subscribe(std::function<void(const T&)> fn) const {
    return list_->Add(std::move(fn), list_);
  }
  Observable<T> AsObservable() const {
    auto alive = list_;
    return Observable<T>([alive](std::function<void(const T&)> fn) { return alive->Add(std::move(fn), alive); });
  }
  bool hasObservers() const { return list_->Count() > 0; }

private:
  std::shared_ptr<detail::ObserverList<T>> list_;
};

// Ends `d` when the scene object of `owner` is destroyed; returns `d`.
DisposablePtr AddTo(DisposablePtr d, Component& owner);
DisposablePtr AddTo(DisposablePtr d, GameObject& owner);
inline DisposablePtr AddTo(DisposablePtr d, CompositeDisposable& group) {
  group.Add(d);
  return d;
}

// A pool of component instances with overridable hooks.
template <typename T>
class ObjectPool : public IDisposable {
public:
  ObjectPool() = default;
  ~ObjectPool() override = default;

  // A kept instance, or a new one; OnBeforeRent runs first.
  Ref<T> Rent() {
    Ref<T> inst;
    while (!kept_.empty() && !inst.isAlive()) {
      inst = kept_.back();
      kept_.pop_back();
    }
    if (!inst.isAlive()) inst = CreateInstance();
    OnBeforeRent(inst);
    return inst;
  }
  // Hands an instance back: OnBeforeReturn, then the pool keeps it.
  void Return(const Ref<T>& instance) {
    if (instance.isNull()) throw ArgumentNullError("instance");
    OnBeforeReturn(instance);
    kept_.push_back(instance);
  }
  // Takes every kept instance out and passes it to OnClear (after OnBeforeRent when asked).
  void Clear(bool callOnBeforeRent = false) {
    auto kept = std::move(kept_);
    kept_.clear();
    for (auto& i : kept) {
      if (callOnBeforeRent) OnBeforeRent(i);
      OnClear(i);
    }
  }
  int count() const { return static_cast<int>(kept_.size()); }
  void Dispose() override { Clear(false); }

protected:
  virtual Ref<T> CreateInstance() = 0;
  virtual void OnBeforeRent(const Ref<T>& instance) {
    if (instance.isAlive()) instance->gameObject().SetActive(true);
  }
  virtual void OnBeforeReturn(const Ref<T>& instance) {
    if (instance.isAlive()) instance->gameObject().SetActive(false);
  }
  virtual void OnClear(const Ref<T>& instance) {
    if (instance.isAlive()) Object::Destroy(instance->gameObjectRef());
  }

private:
  std::vector<Ref<T>> kept_;
};

} // namespace eng
