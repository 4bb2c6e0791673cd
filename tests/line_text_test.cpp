// get_value and keyword matching: what a keyword line's value is.
#include "config/line_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Pairs the text after a keyword with the value get_value should cut from it, and one loop runs
// all the rows. The other two tests hold matches_keyword and is_space to their edges directly.
// Bytes with the top bit set turn up in all three, since a signed char or another locale could
// class them differently.
struct value_case {
  std::string after_keyword;
  const char* value;  // null: no value
};

const value_case value_cases[] = {
    {": value\n", "value"},
    {":value", "value"},
    {"  \t:  value  \r\n", "value"},
    {":\tinner  spaces\tstay \t\r\n", "inner  spaces\tstay"},
    {": #not a comment\n", "#not a comment"},
    {": :\n", ":"},
    {"\v\f:\v\f x\v\f\n", "x"},
    {": \x80\n", "\x80"},  // bytes of 0x80 and above are never whitespace
    {": a\xA0\n", "a\xA0"},
    {":", nullptr},
    {":\n", nullptr},
    {": \t \r\n", nullptr},
    {" value\n", nullptr},
    {"x: value\n", nullptr},
    {"", nullptr},
    {"\n", nullptr},
};

TEST(GetValue, CutsTheValueOutOfItsLine) {
  for (const value_case& c : value_cases) {
    SCOPED_TRACE(testing::PrintToString(c.after_keyword));
    // get_value ends the value inside the line it is given, so each row is copied to writable
    // memory; with its null a row must fit in 256 bytes.
    char line[256];
    std::strcpy(line, c.after_keyword.c_str());
    const char* value = get_value(line);
    if (c.value == nullptr) {
      EXPECT_EQ(value, nullptr);
    } else {
      ASSERT_NE(value, nullptr);
      EXPECT_STREQ(value, c.value);
      EXPECT_GE(value, line);  // a pointer into the line itself
      EXPECT_LT(value, line + sizeof line);
    }
  }
}

TEST(MatchesKeyword, ComparesTheKeywordsLengthInAnyCase) {
  EXPECT_TRUE(matches_keyword("CORE: x", "CORE"));
  EXPECT_TRUE(matches_keyword("core: x", "CORE"));
  // Only as many bytes as the keyword has are compared, so a longer word that starts with it
  // matches too.
  EXPECT_TRUE(matches_keyword("CoReFiLe: x", "CORE"));
  EXPECT_TRUE(matches_keyword("TAPEIMG", "TAPEIMG"));
  EXPECT_FALSE(matches_keyword("COR", "CORE"));
  EXPECT_FALSE(matches_keyword(" CORE: x", "CORE"));
  EXPECT_FALSE(matches_keyword("", "CORE"));
  // 0xCF is 'O' (0x4F) with the top bit set, so a comparison that dropped that bit would match
  // here.
  EXPECT_FALSE(matches_keyword("C\xCFRE", "CORE"));  // only ASCII letters fold
  EXPECT_FALSE(matches_keyword("CORE", "COREX"));
}

TEST(IsSpace, IsTheSixBytesOfTheCLocale) {
  std::string spaces;
  // The cast gives each of the 256 byte values once, whether char is signed or not; an int counter
  // can reach 128 and end the loop.
  for (int c = -128; c < 128; ++c) {
    if (is_space(static_cast<char>(c))) spaces += static_cast<char>(c);
  }
  EXPECT_EQ(spaces, "\t\n\v\f\r ");
}

}  // namespace
