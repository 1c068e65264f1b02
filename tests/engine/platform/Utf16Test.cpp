// The Java bridge's string codec, without a JVM.
#include "engine/platform/Utf16.hpp"

#include <gtest/gtest.h>

using namespace eng::utf;

namespace {

TEST(Utf16, RoundTripsEveryPlaneAndReplacesWhatIsMalformed) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
    std::string back; // UTF-8 of the UTF-16 (differs only where the input was malformed)
  } cases[] = {
      {"", u"", ""},
      {"plain", u"plain", "plain"},
      {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9", "\xC3\xA9t\xC3\xA9"}, // two bytes
      {"\xE2\x82\xAC", u"\u20AC", "\xE2\x82\xAC"},                  // three bytes
      {"\xF0\x9F\x8E\x86", u"\U0001F386", "\xF0\x9F\x8E\x86"},      // a surrogate pair
      {"a\xFF"
       "b",
       u"a\uFFFD"
       "b",
       "a\xEF\xBF\xBD"
       "b"},                                                                           // not a lead byte
      {"\xC0\xAF", u"\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},                       // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // a surrogate in UTF-8
      {"\xE2\x82", u"\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},                       // truncated
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.back) << c.utf8;
  }
}

TEST(Utf16, UnpairedSurrogatesBecomeReplacementCharacters) {
  std::u16string lone = {u'a', char16_t(0xD800), u'b', char16_t(0xDC00)};
  EXPECT_EQ(Utf16ToUtf8(lone), "a\xEF\xBF\xBD"
                               "b\xEF\xBF\xBD");
  std::u16string reversed = {char16_t(0xDC00), char16_t(0xD800)};
  EXPECT_EQ(Utf16ToUtf8(reversed), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

} // namespace
