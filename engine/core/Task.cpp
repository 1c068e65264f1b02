/*
 * Ties the awaiting of operations and frames to the engine's scheduled resumes. Waiting for either
 * ends in cancellation when the engine is gone or shutting down, so a task unwinds instead of
 * going on.
 */
#include "engine/core/Task.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

namespace eng::detail {

void ReportUnhandled(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const OperationCanceledError&) {
    // Cancellation ends a task quietly.
  } catch (const EngineError& err) {
    Log::Error(std::string("Unhandled error in an asynchronous task: ") + err.kind() + ": " + err.what());
  } catch (const std::exception& err) {
    Log::Error(std::string("Unhandled error in an asynchronous task: ") + err.what());
  } catch (...) {
    Log::Error("Unhandled error in an asynchronous task");
  }
}

} // namespace eng::detail

namespace eng {

bool OperationAwaiter::await_ready() const {
  // A null operation skips the suspension, so that await_resume raises at once.
  if (!op) return true;
  Engine* e = Engine::Current();
  return op->isDone() || !e || e->shuttingDown();
}

void OperationAwaiter::await_suspend(std::coroutine_handle<> h) {
  op->MarkAwaited();
  // Completion only schedules the resume, so the task does not run inside Complete().
  op->OnCompleted([h] {
    if (Engine* e = Engine::Current()) e->ScheduleResume(h);
  });
}

void OperationAwaiter::await_resume() const {
  if (!op) throw NullReferenceError("awaited an operation that does not exist");
  Engine* e = Engine::Current();
  // Tested before failed(): shutdown completes pending operations with an error, and a task
  // waiting for one ends as cancelled, not with a DataError.
  if (!op->isDone() || !e || e->shuttingDown()) throw OperationCanceledError();
  if (op->failed()) throw DataError(op->error());
}

void NextFrame::await_suspend(std::coroutine_handle<> h) const { Engine::Get().ScheduleResume(h, frames); }

void NextFrame::await_resume() const {
  // Checked even when `frames` is 0 and nothing was waited for.
  Engine* e = Engine::Current();
  if (!e || e->shuttingDown()) throw OperationCanceledError();
}

} // namespace eng
