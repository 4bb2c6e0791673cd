// The reading loop over an in-memory disk: what the catalogue holds after a
// configuration, and how lines are cut from the bytes.
#include "config/config_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/run_context.h"
#include "platform/std_disk.h"
#include "support/memory_disk.h"
#include "support/workspace.h"

namespace {

// After a refusal the context is still here, so a test can see how far the reader got.
struct read_result {
  failure stopped;
  std::unique_ptr<run_context> context = std::make_unique<run_context>();
};

// Returns the failure instead of asserting on it, as several tests expect one. The disk stays the
// caller's, who may add files or sizes before the call.
read_result read_text(memory_disk& files, const std::string& text) {
  read_result result;
  memory_lines lines(text);
  result.stopped = read_configuration(lines, "test.cfg", *result.context, files);
  return result;
}

// The three tapes differ in size, so that a mix-up shows in the sums: a and b make 150, and c
// brings the total to 180.
memory_disk disk_with_inputs() {
  memory_disk files;
  files.files = {{"core", std::string(300, 'c')}, {"rom", std::string(100, 'r')},
                 {"a", std::string(100, 'a')},    {"b", std::string(50, 'b')},
                 {"c", std::string(30, 'c')},     {"other core", std::string(7, 'o')}};
  return files;
}

// CORE and IPLROM lines may stand between and after titles, and the later of two CORE lines wins.
TEST(ConfigReader, FillsTheCatalogue) {
  memory_disk files = disk_with_inputs();
  const read_result r = read_text(files,
                                  "CORE: core\n"
                                  "TITLE: First title here!\n"
                                  "TAPEIMG: a\n"
                                  "TAPEIMG: b\n"
                                  "IPLROM: rom\n"
                                  "TITLE: Two\n"
                                  "TAPEIMG: c\n"
                                  "CORE: other core\n"
                                  "# done\n");
  ASSERT_FALSE(r.stopped) << format_message(r.stopped);
  const run_context& c = *r.context;
  // The closing comment line is counted as well.
  EXPECT_EQ(c.line_number, 9);
  EXPECT_STREQ(c.core_path, "other core");
  EXPECT_STREQ(c.ipl_rom_path, "rom");
  // 100 + 50 + 30: the tapes of both titles, without the core and the ROM.
  EXPECT_EQ(c.tape_total, 180);
  ASSERT_EQ(c.catalogue.title_count(), 2);

  const title_record& first = c.catalogue.records[0];
  // The title has 17 bytes and loses its exclamation mark. A name that fills its 16 bytes leaves
  // no room for a NUL, so it must be read by length and not as a C string.
  EXPECT_EQ(std::string(first.name, 16), "First title here");
  EXPECT_EQ(first.tape_count, 2);
  EXPECT_STREQ(first.tape_paths[0], "a");
  EXPECT_STREQ(first.tape_paths[1], "b");
  EXPECT_EQ(first.tape_sizes[0], 100u);
  EXPECT_EQ(first.tape_sizes[1], 50u);
  EXPECT_EQ(first.data_offset, 0);

  const title_record& second = c.catalogue.records[1];
  EXPECT_EQ(std::string(second.name, 16), std::string("Two") + std::string(13, '\0'));
  // Counts the tape bytes of the titles before this one, 100 + 50, and so starts at 0 for the
  // first.
  EXPECT_EQ(second.data_offset, 150);
  // In the catalogue an unassigned slot is zero in both fields; the 0xF0 of the row byte belongs
  // to the image alone.
  for (int slot = 0; slot < key_slot_count; ++slot) {
    EXPECT_EQ(second.key_row[slot], 0);
    EXPECT_EQ(second.key_mask[slot], 0);
  }
}

// The disk holds no QUENTARO.BIN, so this also shows that reading succeeds without the default
// core being there.
TEST(ConfigReader, DefaultsWithoutCoreOrRomLines) {
  memory_disk files = disk_with_inputs();
  const read_result r = read_text(files, "TITLE: T\nTAPEIMG: a\n");
  ASSERT_FALSE(r.stopped);
  EXPECT_STREQ(r.context->core_path, "QUENTARO.BIN");
  EXPECT_STREQ(r.context->ipl_rom_path, "");
}

TEST(ConfigReader, MeasuresEachNamedFileWhenItsLineIsRead) {
  memory_disk files = disk_with_inputs();
  // The source is made while the last tape does not exist yet. The file is added before the
  // reading starts, so its two bytes are found.
  memory_lines lines("CORE: core\nTITLE: T\nTAPEIMG: a\nTAPEIMG: gone-later\n");
  files.files["gone-later"] = "zz";
  auto context = std::make_unique<run_context>();
  // The sizes taken are the ones of the moment each line was read.
  ASSERT_FALSE(read_configuration(lines, "c", *context, files));
  // One call each for core, a and gone-later.
  EXPECT_EQ(files.file_size_calls, 3u);
  EXPECT_EQ(context->catalogue.records[0].tape_sizes[1], 2u);
}

TEST(ConfigReader, StopsAtTheFirstErrorWithItsLine) {
  memory_disk files = disk_with_inputs();
  const read_result r = read_text(files, "TITLE: T\nTAPEIMG: a\nXYZ\nTAPEIMG: missing\n");
  EXPECT_EQ(r.stopped.kind, failure_kind::illegal_identifier);
  EXPECT_EQ(r.stopped.line, 3);
  EXPECT_EQ(r.context->line_number, 3);
}

// The second argument makes the source end in a read error instead of at the end of its text. The
// message then names the configuration as the caller did and carries no line number.
TEST(ConfigReader, ReadErrorIsNotTheEndOfTheFile) {
  memory_disk files = disk_with_inputs();
  memory_lines lines("TITLE: T\n", true);
  auto context = std::make_unique<run_context>();
  const failure f = read_configuration(lines, "broken.cfg", *context, files);
  EXPECT_EQ(format_message(f), "Cannot read 'broken.cfg'\n");
}

TEST(ConfigReader, TapeTotalNeverWraps) {
  memory_disk files = disk_with_inputs();
  files.declared_sizes["big"] = 2147483647 - 30;
  const read_result r = read_text(files, "TITLE: T\nTAPEIMG: c\nTAPEIMG: big\nTAPEIMG: c\n");
  EXPECT_EQ(format_message(r.stopped), "4: Too much tape image data\n");
  EXPECT_EQ(r.context->tape_total, 2147483647);
}

// A UTF-8 byte order mark at the very start: every text reads as the same
// text without it, line for line, a first line longer than one read, one
// cut at a read's end and one with a NUL in its first read among them.
TEST(ConfigReader, AByteOrderMarkIsReadAsNone) {
  const std::string tail = "TITLE: T\nTAPEIMG: a\n";
  // The two texts with a NUL state their length, since a plain literal would end at the NUL.
  std::vector<std::string> texts = {"",
                                    "\n",
                                    "TITLE: T\nTAPEIMG: a\n",
                                    "FOO\n",
                                    "TITLE: T",
                                    " CORE: core\n",
                                    std::string("#x\0TITLE: U\n", 12) + tail,
                                    std::string("\0TITLE: U\n", 10) + tail,
                                    "TITLE: " + std::string(300, 'n') + "\nTAPEIMG: a\n"};
  // Lengths around the ends of the first and second 255-byte read. With 254 x's the comment fills
  // one read exactly and the next begins at TITLE. If the mark's three bytes counted, the cut
  // would fall three bytes sooner and that read would begin with xxxTITLE.
  for (const std::size_t comment : {250, 251, 252, 253, 254, 255, 256, 508, 509, 510, 600}) {
    texts.push_back("#" + std::string(comment, 'x') + tail);
    texts.push_back("#" + std::string(comment, 'x'));  // to the end, with no line feed
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    memory_disk files = disk_with_inputs();
    const read_result plain = read_text(files, text);
    const read_result marked = read_text(files, "\xEF\xBB\xBF" + text);
    EXPECT_EQ(format_message(marked.stopped), format_message(plain.stopped));
    EXPECT_EQ(marked.context->line_number, plain.context->line_number);
    // Must hold before the loop, which indexes both catalogues by the plain one's count.
    ASSERT_EQ(marked.context->catalogue.title_count(), plain.context->catalogue.title_count());
    for (int k = 0; k < plain.context->catalogue.title_count(); ++k) {
      const title_record& a = marked.context->catalogue.records[k];
      const title_record& b = plain.context->catalogue.records[k];
      EXPECT_EQ(std::string(a.name, name_length), std::string(b.name, name_length));
      EXPECT_EQ(a.tape_count, b.tape_count);
    }
  }
  // Only the first three bytes: a second mark is a line's bytes.
  memory_disk files = disk_with_inputs();
  EXPECT_EQ(format_message(read_text(files, "\xEF\xBB\xBF\xEF\xBB\xBF" + tail).stopped),
            "1: Illegal identifier\n");
}

// Splits bytes into lines through the real file stream and through the
// in-memory stand-in; both must cut the same lines.
std::vector<std::string> lines_of(line_source& source) {
  std::vector<std::string> lines;
  // Each read is kept as a C string, so what follows a NUL within it is dropped: "nul\0after\n" is
  // kept as "nul".
  char line[line_capacity];
  while (source.read_line(line) == line_read::line) lines.emplace_back(line);
  return lines;
}

// The limit counts the line feed: 254 bytes and a line feed fill one read, while after 255 bytes
// the line feed is left over and makes a read of its own. A read does not stop at a NUL; it runs
// on to the line feed, so "after" does not turn up as a line.
TEST(LineReads, AtMost255BytesStoppingAfterALineFeed) {
  const std::string a254(254, 'a');
  const std::string a255(255, 'a');
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"one\ntwo", {"one\n", "two"}},
      {"\n\n", {"\n", "\n"}},
      {"cr lf\r\nnext\r\n", {"cr lf\r\n", "next\r\n"}},
      {a254 + "\n", {a254 + "\n"}},
      {a255 + "\n", {a255, "\n"}},
      {a255 + a255 + "b", {a255, a255, "b"}},
      {std::string("nul\0after\nnext\n", 15), {"nul", "next\n"}},
      {std::string("\0\n", 2), {""}},
  };
  // std_disk opens real files, so each case is written out here before it is read back.
  workspace ws;
  std_disk real;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    ws.write("lines", c.bytes);
    taken_object<line_source> file = real.open_lines(ws.path("lines").c_str());
    ASSERT_NE(file, nullptr);
    memory_lines memory(c.bytes);
    EXPECT_EQ(lines_of(*file), c.lines);
    EXPECT_EQ(lines_of(memory), c.lines);
  }
}

}  // namespace
