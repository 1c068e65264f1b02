#pragma once
// UTF-8 <-> UTF-16, as the Java bridge hands strings to Java and back. Malformed input never
// fails: a byte that starts no valid UTF-8 sequence (overlong, surrogate, beyond U+10FFFF,
// truncated) and an unpaired surrogate each become U+FFFD.
#include <cstddef>
#include <string>
#include <string_view>

namespace eng::utf {

std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(const char16_t* s, size_t n);
inline std::string Utf16ToUtf8(std::u16string_view s) { return Utf16ToUtf8(s.data(), s.size()); }

} // namespace eng::utf
