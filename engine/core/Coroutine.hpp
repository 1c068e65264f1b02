#pragma once
// The C++20 coroutine names in std. The WebAssembly toolchain's libc++ (13) has them only as
// <experimental/coroutine>, which clang 14 accepts for the same language feature (with a
// deprecation warning the web build turns off); there they are
// brought into std, so the engine's coroutine code is one code on both.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif

// Symmetric transfer (an awaiter's await_suspend returning the next handle) needs tail calls,
// which WebAssembly builds do not have by default; there the continuation is resumed directly.
#if defined(__EMSCRIPTEN__)
#define ENG_SYMMETRIC_TRANSFER 0
#else
#define ENG_SYMMETRIC_TRANSFER 1
#endif
