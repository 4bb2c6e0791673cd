// How Windows reads a name's bytes (UTF-8 first, then the system's code page)
// and a message's lines on a console, as plain functions; and that anything
// but a console gets the message's bytes as they are.
#include "platform/name_reading.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tool/console.h"

namespace {

// "テスト" and "ない.tape" as Japanese Windows saves them (code page 932).
const std::string sjis_test = "\x83\x65\x83\x58\x83\x67";
const std::string sjis_missing = "\x82\xC8\x82\xA2.tape";

TEST(NameReading, Utf8IsWhatWindowsTakesAsUtf8) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true},
      {"core.bin", true},
      {"テープ/テープ1.tape", true},
      {"\xC3\xA9", true},           // é, and ﾃｩ in code page 932
      {"\xF0\x9F\x8E\xAE", true},   // U+1F3AE, four bytes
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF, the last
      {"\xEF\xBF\xBF", true},       // U+FFFF
      {sjis_test, false},           // a lead byte 0x83 is a continuation byte
      {sjis_missing, false},        // 0x82 0xC8: a continuation, then a lone lead
      {"\xE3\x83", false},          // cut short
      {"a\x80", false},             // a continuation byte alone
      {"\xC0\xAF", false},          // '/' in two bytes, overlong
      {"\xE0\x9F\xBF", false},      // U+07FF in three bytes, overlong
      {"\xF0\x8F\xBF\xBF", false},  // U+FFFF in four bytes, overlong
      {"\xED\xA0\x80", false},      // a surrogate, U+D800
      {"\xED\x9F\xBF", true},       // U+D7FF, just below them
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xF5\x80\x80\x80", false},  // no such lead byte
      {"\xFF", false},
  };
  for (const auto& [bytes, utf8] : cases) {
    EXPECT_EQ(is_utf8(bytes), utf8) << testing::PrintToString(bytes);
  }
}

struct path_case {
  const char* name;
  std::string bytes;
  bool utf8_file;       // a file has the UTF-8 name
  bool code_page_file;  // a file has the code page's name
  name_reading reading;
  std::vector<name_reading> asked;
};

TEST(NameReading, PathIsUtf8UnlessOnlyTheCodePagesNameIsAFile) {
  using enum name_reading;
  const std::vector<path_case> cases = {
      {"AsciiAsksNothing", "tapes\\a.tape", false, true, utf8, {}},
      {"Utf8ThatIsThere", "テープ1.tape", true, true, utf8, {utf8}},
      {"Utf8ToCreate", "テープ1.tape", false, false, utf8, {utf8, code_page}},
      {"BothReadingsOnlyTheCodePagesThere",
       "\xC3\xA9.tape",
       false,
       true,
       code_page,
       {utf8, code_page}},
      {"BothReadingsBothThere", "\xC3\xA9.tape", true, true, utf8, {utf8}},
      {"NotUtf8AsksNothing", sjis_missing, true, false, code_page, {}},
  };
  for (const path_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<name_reading> asked;
    const name_reading reading = path_reading(c.bytes, [&](name_reading r) {
      asked.push_back(r);
      return r == utf8 ? c.utf8_file : c.code_page_file;
    });
    EXPECT_EQ(reading, c.reading);
    EXPECT_EQ(asked, c.asked);
  }
}

TEST(NameReading, ConsoleReadsEachLineOnItsOwn) {
  using enum name_reading;
  const std::string text = "Unpacked 'ない.gba' into the new folder '" + sjis_test +
                           "': 1 title\n\nPress Enter\n" + "4: Cannot find '" + sjis_missing + "'";
  std::vector<std::pair<std::string, name_reading>> lines;
  each_console_line(text, [&](std::string_view line, name_reading reading) {
    lines.emplace_back(line, reading);
  });
  const std::vector<std::pair<std::string, name_reading>> expected = {
      {"Unpacked 'ない.gba' into the new folder '" + sjis_test + "': 1 title\n", code_page},
      {"\n", utf8},
      {"Press Enter\n", utf8},
      {"4: Cannot find '" + sjis_missing + "'", code_page},
  };
  EXPECT_EQ(lines, expected);
}

TEST(NameReading, AnythingButAConsoleGetsTheBytesAsWritten) {
  std::FILE* file = std::tmpfile();
  const std::string text = "4: Cannot find '" + sjis_missing + "'\n5: Cannot find 'ない.tape'\n";
  EXPECT_TRUE(write_text(text, file));
  std::rewind(file);
  std::string bytes;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) bytes += static_cast<char>(c);
  EXPECT_EQ(bytes, text);
  std::fclose(file);
}

}  // namespace
