/*
 * Rethrows an exception that no awaiting task took, so the catch clauses can sort it by type; they
 * run top to bottom, which puts the specific types before std::exception.
 */
#include "engine/core/Task.hpp"

#include "engine/core/Log.hpp"

namespace eng::detail {

void ReportUnhandled(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const OperationCanceledError&) {
    // Cancellation ends a task quietly.
  } catch (const EngineError& err) {
    Log::Error(std::string("Unhandled error in an asynchronous task: ") + err.Kind() + ": " + err.what());
  } catch (const std::exception& err) {
    Log::Error(std::string("Unhandled error in an asynchronous task: ") + err.what());
  } catch (...) {
    Log::Error("Unhandled error in an asynchronous task");
  }
}

} // namespace eng::detail
