// The configuration's one writer, in the page's layout and the unpacker's,
// the description the page hands to it, and one read of a line taken from
// bytes that come in pieces.
#include "config/config_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_syntax.h"
#include "format/directory_entry.h"
#include "support/memory_disk.h"
#include "web/config_description.h"

namespace {

// The third member is a note, written as a comment line directly above its own line. One list
// serves both layouts, so the two tests differ only in spacing.
const std::vector<config_line> lines = {
    {comment_line, "Unpacked from 'x'"},
    {keyword_core, "core.bin"},
    {keyword_ipl_rom, "ipl.rom"},
    {keyword_title, "Demo ."},
    {keyword_tape, "a.tape"},
    {keyword_tape, "b.tape"},
    {keyword_a, "SPACE"},
    {keyword_start, "F1"},
    {keyword_title, "Two", "A note"},
    {keyword_tape, "c"},
    {keyword_r, ":"},
};

// One space after each colon and no blank lines, even between titles.
TEST(ConfigWriter, PlainAsThePageWrites) {
  EXPECT_EQ(write_config(lines, config_layout::plain),
            "# Unpacked from 'x'\n"
            "CORE: core.bin\n"
            "IPLROM: ipl.rom\n"
            "TITLE: Demo .\n"
            "TAPEIMG: a.tape\n"
            "TAPEIMG: b.tape\n"
            "A: SPACE\n"
            "START: F1\n"
            "# A note\n"
            "TITLE: Two\n"
            "TAPEIMG: c\n"
            "R: :\n");
}

// Values start after nine characters, the width of "TAPEIMG: ", so "A:" is followed by seven
// spaces. A blank line precedes each title and goes above the title's note, which keeps the two
// together.
TEST(ConfigWriter, AlignedAsTheUnpackerWrites) {
  EXPECT_EQ(write_config(lines, config_layout::aligned),
            "# Unpacked from 'x'\n"
            "CORE:    core.bin\n"
            "IPLROM:  ipl.rom\n"
            "\n"
            "TITLE:   Demo .\n"
            "TAPEIMG: a.tape\n"
            "TAPEIMG: b.tape\n"
            "A:       SPACE\n"
            "START:   F1\n"
            "\n"
            "# A note\n"
            "TITLE:   Two\n"
            "TAPEIMG: c\n"
            "R:       :\n");
}

// One byte of keyword, four of length with the lowest first, then the value. A length of 300
// becomes 2C 01 00 00.
std::string record(int keyword, const std::string& value) {
  std::string bytes(1, static_cast<char>(keyword));
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value.size() >> (8 * i) & 0xFF);
  return bytes + value;
}

bool described(const std::string& bytes, std::vector<config_line>& out) {
  return read_config_description(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                 out);
}

TEST(ConfigDescription, TheLinesThePageHandsOver) {
  // Long enough to need the length's second byte. The empty value and the one with a NUL show that
  // values are taken by length.
  const std::string long_value(300, 'v');
  const std::string bytes = record(keyword_core, "core") + record(keyword_title, "") +
                            record(keyword_tape, std::string("a\0b", 3)) +
                            record(keyword_start, long_value);
  std::vector<config_line> out;
  ASSERT_TRUE(described(bytes, out));
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].keyword, keyword_core);
  EXPECT_EQ(out[0].value, "core");
  EXPECT_EQ(out[1].value, "");
  EXPECT_EQ(out[2].value, std::string("a\0b", 3));
  EXPECT_EQ(out[3].keyword, keyword_start);
  EXPECT_EQ(out[3].value, long_value);
  // No bytes are a valid description of no lines, and `out` loses the four it held.
  EXPECT_TRUE(described("", out));
  EXPECT_TRUE(out.empty());

  // In turn: a keyword one past the last, a final value one byte short, a length cut off after its
  // first byte, and a stray byte after a complete record.
  for (const std::string& broken :
       {record(keyword_count, "x"), bytes.substr(0, bytes.size() - 1), std::string("\x00\x01", 2),
        record(keyword_core, "x") + std::string(1, '\x00')}) {
    EXPECT_FALSE(described(broken, out)) << testing::PrintToString(broken);
  }
}

// The reads of a text taken in pieces of `piece` bytes, as the page's folder
// takes a file a chunk at a time.
std::vector<std::string> reads_in_pieces(const std::string& text, std::size_t piece) {
  std::vector<std::string> reads;
  std::size_t at = 0;
  while (at < text.size()) {
    char line[line_capacity];
    std::size_t length = 0;
    bool ended = false;
    // Ends when the read is complete or the text runs out, so a last line without a line feed is
    // still kept.
    while (!ended && at < text.size()) {
      // Goes no further than the next multiple of `piece`, even when a read ended inside one: with
      // pieces of 7 and `at` at 9, five bytes are offered, up to 14.
      const std::size_t count = std::min(piece - at % piece, text.size() - at);
      at += take_line_bytes(text.data() + at, count, line, length, ended);
    }
    reads.emplace_back(line, length);
  }
  return reads;
}

TEST(LineReads, TheSameReadsFromBytesInPieces) {
  const std::string text = std::string(600, 'a') + "\nb\n\n" + std::string(254, 'c') + "\n" +
                           std::string(255, 'd') + "\ne";
  memory_lines whole(text);
  std::vector<std::string> expected;
  char line[line_capacity];
  while (whole.read_line(line) == line_read::line) expected.emplace_back(line);
  // The a's take three reads (255, 255, and 90 with the line feed), b and the empty line one each,
  // the c's one, the d's two because their line feed is left over, and e the last.
  ASSERT_EQ(expected.size(), 9u);
  // Sizes on both sides of the 255-byte limit; 4096 holds the whole text.
  for (std::size_t piece : {1, 2, 7, 254, 255, 256, 4096}) {
    EXPECT_EQ(reads_in_pieces(text, piece), expected) << piece;
  }
}

TEST(Escape, AByteAsTwoHexDigits) {
  std::string text = "a";
  // Appends to what is there, with capital digits and the leading zero kept.
  for (const std::uint8_t byte : {0x00, 0x0A, 0x7F, 0xC3, 0xFF}) append_escaped_byte(text, byte);
  EXPECT_EQ(text, "a\\x00\\x0A\\x7F\\xC3\\xFF");
}

}  // namespace
