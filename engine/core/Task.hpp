#pragma once
// Asynchronous sequences as C++20 coroutines that run on the main thread.
//
// A Task starts at once and runs until its first co_await; it resumes in the async phase of a
// later frame when what it awaits completes (or goes on at once when that is already complete).
//   Task<> LoadStage() { co_await SceneManager::LoadSceneAsync("stage1"); ... }
// An error thrown inside a task ends it. An awaiting task receives the error; a task that
// nobody awaits (Forget(), or a dropped Task) logs it at error level as unhandled. Cancellation
// errors end a task quietly.
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "engine/core/Coroutine.hpp"
#include "engine/core/Errors.hpp"
#include "engine/core/Scene.hpp"

namespace eng {

namespace detail {
void ReportUnhandled(std::exception_ptr e);

struct TaskPromiseBase {
  std::coroutine_handle<> continuation;
  std::exception_ptr error;
  bool detached = false; // no Task object owns the frame any more
  bool done = false;

  std::suspend_never initial_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <typename P>
struct FinalAwaiter {
  bool await_ready() noexcept { return false; }
#if ENG_SYMMETRIC_TRANSFER
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
    P& p = h.promise();
    p.done = true;
    if (p.continuation) return p.continuation;
    if (p.detached) {
      if (p.error) ReportUnhandled(p.error);
      h.destroy();
    }
    return std::noop_coroutine();
  }
#else
  // Without tail calls the awaiting task is resumed from here: the same order of events, one
  // stack frame deeper per finished task in a chain.
  void await_suspend(std::coroutine_handle<P> h) noexcept {
    P& p = h.promise();
    p.done = true;
    if (p.continuation) {
      p.continuation.resume();
      return;
    }
    if (p.detached) {
      if (p.error) ReportUnhandled(p.error);
      h.destroy();
    }
  }
#endif
  void await_resume() noexcept {}
};
} // namespace detail

template <typename T = void>
class Task;

template <typename T>
struct TaskPromise : detail::TaskPromiseBase {
  std::optional<T> value;
  Task<T> get_return_object();
  detail::FinalAwaiter<TaskPromise> final_suspend() noexcept { return {}; }
  template <typename U>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
};
template <>
struct TaskPromise<void> : detail::TaskPromiseBase {
  Task<void> get_return_object();
  detail::FinalAwaiter<TaskPromise> final_suspend() noexcept { return {}; }
  void return_void() {}
};

template <typename T>
class [[nodiscard]] Task {
public:
  using promise_type = TaskPromise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      Drop();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Task() { Drop(); }

  bool isDone() const { return !h_ || h_.promise().done; }
  bool isFaulted() const { return h_ && h_.promise().done && h_.promise().error; }

  // Lets the task run on by itself; an error it ends with is logged as unhandled.
  void Forget() { Drop(); }

  // The result of a finished task (raises its error).
  T Result() {
    if (!isDone()) throw InvalidOperationError("the task has not finished");
    if (h_.promise().error) std::rethrow_exception(std::exchange(h_.promise().error, nullptr));
    if constexpr (!std::is_void_v<T>) return std::move(*h_.promise().value);
  }

  bool await_ready() const noexcept { return isDone(); }
  void await_suspend(std::coroutine_handle<> awaiting) noexcept { h_.promise().continuation = awaiting; }
  T await_resume() { return Result(); }

private:
  void Drop() {
    if (!h_) return;
    auto& p = h_.promise();
    if (p.done) {
      if (p.error) detail::ReportUnhandled(p.error);
      h_.destroy();
    } else {
      p.detached = true;
    }
    h_ = {};
  }
  Handle h_;
};

template <typename T>
Task<T> TaskPromise<T>::get_return_object() {
  return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}
inline Task<void> TaskPromise<void>::get_return_object() {
  return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}

// Awaiting an engine operation: resumes in the async phase after it completes. Awaiting a null
// operation raises NullReferenceError; a failed one raises DataError with its message.
struct OperationAwaiter {
  AsyncOperationPtr op;
  bool await_ready() const;
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() const;
};
inline OperationAwaiter operator co_await(const AsyncOperationPtr& op) { return {op}; }

// Waits for the next frame (or `frames` frames).
struct NextFrame {
  int frames = 1;
  bool await_ready() const { return frames <= 0; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const;
};

// Cancellation: a source hands out tokens; cancelling is seen by every token of the source.
class CancellationToken {
public:
  CancellationToken() = default;
  bool isCancellationRequested() const { return state_ && *state_; }
  bool canBeCanceled() const { return state_ != nullptr; }
  void ThrowIfCancellationRequested() const {
    if (isCancellationRequested()) throw OperationCanceledError();
  }
  static CancellationToken None() { return {}; }

private:
  friend class CancellationTokenSource;
  explicit CancellationToken(std::shared_ptr<bool> s) : state_(std::move(s)) {}
  std::shared_ptr<bool> state_;
};

class CancellationTokenSource {
public:
  CancellationTokenSource() : state_(std::make_shared<bool>(false)) {}
  CancellationToken token() const { return CancellationToken(state_); }
  void Cancel() { *state_ = true; }
  bool isCancellationRequested() const { return *state_; }

private:
  std::shared_ptr<bool> state_;
};

} // namespace eng
