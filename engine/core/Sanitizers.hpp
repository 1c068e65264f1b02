#pragma once
// Whether this build runs under AddressSanitizer (gcc says so with a macro, clang with a feature
// test). ENG_ADDRESS_SANITIZER for the preprocessor, kAddressSanitizer for code.

#if defined(__SANITIZE_ADDRESS__)
#define ENG_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENG_ADDRESS_SANITIZER 1
#endif
#endif

namespace eng {
#ifdef ENG_ADDRESS_SANITIZER
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
} // namespace eng
