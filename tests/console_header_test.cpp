// The console's cartridge header at a file's start, on headers built here:
// one that passes, each way of failing, and a file too short to hold one.
#include "format/console_header.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// The complement check that makes the bytes from the title to the check,
// with 0x19, add up to a multiple of 256.
void seal(std::vector<unsigned char>& bytes) {
  unsigned sum = 0x19;
  for (std::size_t at = 0xA0; at < 0xBD; ++at) sum += bytes[at];
  bytes[0xBD] = static_cast<unsigned char>(0x100 - sum % 0x100);
}

// A program's start: patterned bytes (the entry branch and the logo stand
// there), then `title` padded with NULs, a game code, the fixed byte and
// the complement check.
std::vector<unsigned char> program_start(const std::string& title, std::size_t size = 0x100) {
  std::vector<unsigned char> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 3);
  for (std::size_t i = 0; i < 12; ++i) bytes[0xA0 + i] = i < title.size() ? title[i] : '\0';
  const std::string code = "AQPE";
  for (std::size_t i = 0; i < code.size(); ++i) bytes[0xAC + i] = code[i];
  bytes[0xB2] = 0x96;
  seal(bytes);
  return bytes;
}

console_header header_of(const std::vector<unsigned char>& bytes) {
  return read_console_header(bytes.data(), bytes.size());
}

TEST(ConsoleHeader, PassesWithItsTitleUpToThePadding) {
  struct title_case {
    std::string title;
    std::string read;
  };
  const title_case cases[] = {
      {"STARRUNNER", "STARRUNNER"},
      {"TWELVE CHARS", "TWELVE CHARS"},
      {std::string("AB\0CD", 5), "AB"},
      {"", ""},
  };
  for (const title_case& c : cases) {
    const console_header header = header_of(program_start(c.title));
    EXPECT_TRUE(header.passes) << c.read;
    EXPECT_EQ(header.title, c.read);
  }
  // The header alone is a file that holds it.
  const std::vector<unsigned char> exact = program_start("EXACT", console_header_size);
  EXPECT_TRUE(header_of(exact).passes);
  EXPECT_EQ(header_of(exact).title, "EXACT");
}

TEST(ConsoleHeader, FailsWithoutItsFixedByteOrCheck) {
  struct failing_case {
    const char* name;
    std::size_t at;
    int by;       // added to the byte at `at`
    bool sealed;  // the check made again after it
  };
  const failing_case cases[] = {
      {"another fixed byte, its check right", 0xB2, 1, true},
      {"no fixed byte, its check right", 0xB2, -0x96, true},
      {"check one over", 0xBD, 1, false},
      {"check one under", 0xBD, -1, false},
      {"a title byte", 0xA5, 1, false},
      {"the last byte the check covers", 0xBC, 1, false},
  };
  for (const failing_case& c : cases) {
    std::vector<unsigned char> bytes = program_start("STARRUNNER");
    bytes[c.at] = static_cast<unsigned char>(bytes[c.at] + c.by);
    if (c.sealed) seal(bytes);
    const console_header header = header_of(bytes);
    EXPECT_FALSE(header.passes) << c.name;
    EXPECT_EQ(header.title, "") << c.name;
  }
  // Bytes outside the header's span do not count.
  std::vector<unsigned char> outside = program_start("STARRUNNER");
  outside[0x9F] ^= 0xFF;
  outside[0xBE] ^= 0xFF;
  outside[0xC0] ^= 0xFF;
  EXPECT_TRUE(header_of(outside).passes);
}

TEST(ConsoleHeader, AFileShorterThanTheHeaderHasNone) {
  const std::vector<unsigned char> whole = program_start("STARRUNNER");
  for (std::size_t length : {std::size_t{0}, std::size_t{0xBE}, console_header_size - 1}) {
    EXPECT_FALSE(read_console_header(whole.data(), length).passes) << length;
  }
  EXPECT_TRUE(read_console_header(whole.data(), console_header_size).passes);
}

}  // namespace
