#pragma once
// Errors the engine raises. Bad data and misuse by game code raise these; the frame loop catches
// them around each step, logs them with what threw, and goes on with the next step.
#include <stdexcept>
#include <string>

namespace eng {

struct EngineError : std::runtime_error {
  using std::runtime_error::runtime_error;
  virtual const char* kind() const { return "Error"; }
};

// Use of an empty reference.
struct NullReferenceError : EngineError {
  using EngineError::EngineError;
  const char* kind() const override { return "NullReferenceError"; }
};
// Use of a reference whose object has been destroyed.
struct MissingReferenceError : EngineError {
  using EngineError::EngineError;
  const char* kind() const override { return "MissingReferenceError"; }
};
struct ArgumentError : EngineError {
  using EngineError::EngineError;
  const char* kind() const override { return "ArgumentError"; }
};
struct ArgumentNullError : ArgumentError {
  std::string param;
  explicit ArgumentNullError(std::string p)
      : ArgumentError("Value cannot be null. (Parameter '" + p + "')"), param(std::move(p)) {}
  const char* kind() const override { return "ArgumentNullError"; }
};
struct ArgumentOutOfRangeError : ArgumentError {
  using ArgumentError::ArgumentError;
  const char* kind() const override { return "ArgumentOutOfRangeError"; }
};
struct InvalidOperationError : EngineError {
  using EngineError::EngineError;
  const char* kind() const override { return "InvalidOperationError"; }
};
struct FormatError : EngineError {
  using EngineError::EngineError;
  const char* kind() const override { return "FormatError"; }
};
struct OperationCanceledError : EngineError {
  OperationCanceledError() : EngineError("The operation was canceled.") {}
  const char* kind() const override { return "OperationCanceledError"; }
};
// Bad data in a file: the message names the file and where in it.
struct DataError : EngineError {
  using EngineError::EngineError;
  const char* kind() const override { return "DataError"; }
};
struct IOError : EngineError {
  using EngineError::EngineError;
  const char* kind() const override { return "IOError"; }
};

} // namespace eng
