#pragma once
// Runs game code so that an error it raises ends only that call: the error is logged at error
// level with the context, and the caller goes on (handlers, callbacks, event dispatch).
#include <exception>
#include <string>
#include <string_view>

#include "engine/core/Errors.hpp"
#include "engine/core/Log.hpp"

namespace eng {

template <typename F>
bool Guarded(std::string_view context, F&& f) {
  try {
    f();
    return true;
  } catch (const EngineError& e) {
    Log::Error(std::string(e.kind()) + ": " + e.what() + "\n  in " + std::string(context));
  } catch (const std::exception& e) {
    Log::Error(std::string("Error: ") + e.what() + "\n  in " + std::string(context));
  }
  return false;
}

} // namespace eng
