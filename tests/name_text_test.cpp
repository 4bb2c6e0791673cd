// How a stored name reads as text: each character that is UTF-8 and can be
// shown, and each byte that is not text.
#include "format/name_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The name's runs: "t" and its bytes for a character, "b" for a byte that is not text.
std::string runs_of(const std::string& name) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
  std::string runs;
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = text_character_at(bytes, name.size(), at);
    if (length > 0) {
      runs.push_back('t');
      runs.push_back(static_cast<char>('0' + length));
    } else {
      runs.push_back('b');
    }
    at += length > 0 ? length : 1;
  }
  return runs;
}

TEST(NameText, CharactersThatAreUtf8AndShownAndEveryOtherByte) {
  const struct {
    const char* what;
    std::string name;
    const char* runs;
  } cases[] = {
      {"ASCII, quotes and backslashes too", "a \"b\"\\", "t1t1t1t1t1t1"},
      {"two, three and four bytes", "\xC3\xA4\xE6\x98\x9F\xF0\x9F\x8E\xAE", "t2t3t4"},
      {"a character cut at the end", "a\xE3\x83", "t1bb"},
      {"a lead byte followed by no continuation", "\xE3\x41", "bt1"},
      {"a lone continuation byte", "\x80", "b"},
      {"bytes that lead nothing", "\xFF\xFE\xF8", "bbb"},
      {"overlong forms", "\xC0\xAF\xE0\x80\xAF", "bbbbb"},
      {"a surrogate", "\xED\xA0\x80", "bbb"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "bbbb"},
      {"the last code point and the one below the surrogates, which do not show",
       "\xF4\x8F\xBF\xBF\xED\x9F\xBF", "bbbbbbb"},
      {"a bidirectional override, which does not show", "a\xE2\x80\xAEz", "t1bbbt1"},
      {"C0 controls and DEL", std::string("\x01\x1F\x7F\0", 4), "bbbb"},
      {"C1 controls, the no-break space, and the first character shown after them",
       "\xC2\x80\xC2\x9F\xC2\xA0\xC2\xA1", "bbbbbbt2"},
  };
  for (const auto& c : cases) EXPECT_EQ(runs_of(c.name), c.runs) << c.what;
}

}  // namespace
