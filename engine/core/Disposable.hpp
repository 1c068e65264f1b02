#pragma once
// Things that end with one Dispose call: subscriptions and other resources.
#include <functional>
#include <memory>
#include <vector>

namespace eng {

class IDisposable {
public:
  virtual ~IDisposable() = default;
  virtual void Dispose() = 0;
};
using DisposablePtr = std::shared_ptr<IDisposable>;

// Runs a function on the first Dispose.
class ActionDisposable final : public IDisposable {
public:
  explicit ActionDisposable(std::function<void()> fn) : fn_(std::move(fn)) {}
  void Dispose() override {
    if (auto f = std::exchange(fn_, nullptr)) f();
  }
  bool isDisposed() const { return !fn_; }

private:
  std::function<void()> fn_;
};

inline DisposablePtr MakeDisposable(std::function<void()> fn) {
  return std::make_shared<ActionDisposable>(std::move(fn));
}

// Disposes everything it holds together; what is added after disposal is disposed at once.
class CompositeDisposable final : public IDisposable {
public:
  void Add(DisposablePtr d) {
    if (!d) return;
    if (disposed_)
      d->Dispose();
    else
      items_.push_back(std::move(d));
  }
  void Dispose() override {
    disposed_ = true;
    auto items = std::move(items_);
    items_.clear();
    for (auto& d : items) d->Dispose();
  }
  void Clear() {
    auto items = std::move(items_);
    items_.clear();
    for (auto& d : items) d->Dispose();
  }
  size_t count() const { return items_.size(); }
  bool isDisposed() const { return disposed_; }

private:
  std::vector<DisposablePtr> items_;
  bool disposed_ = false;
};

} // namespace eng
