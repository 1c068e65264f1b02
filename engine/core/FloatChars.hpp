#pragma once
// Floating-point std::to_chars / std::from_chars where the standard library has them, and an
// equivalent on the C library where it does not (the WebAssembly toolchain's libc++ 13): the
// shortest text that reads back as the same value, fixed or scientific, whichever is shorter.
#include <charconv>
#include <system_error>

#if defined(__EMSCRIPTEN__)
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#endif

namespace eng::chars {

#if !defined(__EMSCRIPTEN__)
template <typename F>
std::to_chars_result ToChars(char* first, char* last, F v) {
  return std::to_chars(first, last, v);
}
template <typename F>
std::from_chars_result FromChars(const char* first, const char* last, F& v) {
  return std::from_chars(first, last, v);
}
#else
namespace detail {
template <typename F>
F Read(const char* s, char** end) {
  if constexpr (sizeof(F) == sizeof(float))
    return std::strtof(s, end);
  else
    return std::strtod(s, end);
}
} // namespace detail

template <typename F>
std::to_chars_result ToChars(char* first, char* last, F v) {
  std::string out;
  if (std::isnan(v)) {
    out = std::signbit(v) ? "-nan" : "nan";
  } else if (std::isinf(v)) {
    out = v < 0 ? "-inf" : "inf";
  } else if (v == 0) {
    out = std::signbit(v) ? "-0" : "0";
  } else {
    // The fewest significant digits that read back exactly.
    char sci[64];
    const int maxDigits = sizeof(F) == sizeof(float) ? 9 : 17;
    for (int p = 1; p <= maxDigits; ++p) {
      std::snprintf(sci, sizeof sci, "%.*e", p - 1, static_cast<double>(v));
      if (detail::Read<F>(sci, nullptr) == v) break;
    }
    // sci is "[-]d[.ddd]e[+-]XX": its digits and exponent, written both ways.
    const bool negative = sci[0] == '-';
    const char* m = sci + (negative ? 1 : 0);
    const char* e = std::strchr(m, 'e');
    std::string digits;
    for (const char* c = m; c < e; ++c)
      if (*c != '.') digits += *c;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int exp = std::atoi(e + 1);
    std::string fixed;
    if (exp >= 0) {
      const size_t whole = static_cast<size_t>(exp) + 1;
      if (digits.size() <= whole)
        fixed = digits + std::string(whole - digits.size(), '0');
      else
        fixed = digits.substr(0, whole) + "." + digits.substr(whole);
    } else {
      fixed = "0." + std::string(static_cast<size_t>(-exp - 1), '0') + digits;
    }
    std::string scientific = digits.substr(0, 1);
    if (digits.size() > 1) scientific += "." + digits.substr(1);
    char ex[16];
    std::snprintf(ex, sizeof ex, "e%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
    scientific += ex;
    out = (negative ? "-" : "") + (fixed.size() <= scientific.size() ? fixed : scientific);
  }
  if (static_cast<size_t>(last - first) < out.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, out.data(), out.size());
  return {first + out.size(), std::errc()};
}

template <typename F>
std::from_chars_result FromChars(const char* first, const char* last, F& v) {
  // from_chars takes no leading space or plus sign and no hexadecimal prefix; strto* would.
  if (first == last || *first == '+' || std::isspace(static_cast<unsigned char>(*first)))
    return {first, std::errc::invalid_argument};
  const std::string text(first, last);
  if (text.find_first_of("xX") != std::string::npos) return {first, std::errc::invalid_argument};
  char* end = nullptr;
  errno = 0;
  const F r = detail::Read<F>(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
  v = r;
  return {stop, std::errc()};
}
#endif

} // namespace eng::chars
