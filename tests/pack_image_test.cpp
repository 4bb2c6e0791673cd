// Images the packer writes, checked byte for byte against the layout built
// by the test itself, with the worked examples' offsets spelled out too.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/layout_image.h"
#include "support/tool_paths.h"

namespace {

using PackImage = with_inputs<>;

// Runs the packer and expects success: silence, status 0, the image, and no
// other new file.
void expect_image(const workspace& ws, const std::string& expected,
                  const std::vector<std::string>& args = {}) {
  // The expected listing is taken before the run, so a temporary file the packer forgot to remove
  // shows up as a difference at the end. An image that is already there is not added a second
  // time: replacing it must leave the listing as it was.
  std::vector<std::string> after = ws.entries();
  if (!ws.exists("QUENTARO.GBA")) after.push_back("QUENTARO.GBA");
  std::sort(after.begin(), after.end());

  const run_result run = pack_in(ws, args);

  // The error text is compared before the status, so a run that fails unexpectedly shows its
  // message too. The ASSERT on the status leaves only this helper; the calling test goes on to its
  // own checks.
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(ws.read("QUENTARO.GBA"), expected);
  EXPECT_EQ(ws.entries(), after);
}

std::uint32_t le32_at(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // Goes from the highest byte down to the lowest. The cast keeps bytes from 0x80 up positive: 246
  // is stored as F6 00 00 00, and a signed char F6 would otherwise set all the upper bits of the
  // result.
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

TEST_F(PackImage, SingleTitleOf2000Bytes) {
  const std::string demo1 = pattern(2000, 9);
  ws.write("demo1", demo1);
  ws.write("QUENTARO.CFG", core_and_ipl_rom + "TITLE: Demo\nTAPEIMG: demo1\n");

  expect_image(ws, layout_image(in.core, in.ipl_rom, {{"Demo", {demo1}}}));

  const std::string image = ws.read("QUENTARO.GBA");
  // The directory follows the core and the ROM directly, at 300 + 100 = 400 with the standard
  // inputs. Offsets stored in it count from its own start, not from the start of the image.
  const std::size_t directory = in.core.size() + in.ipl_rom.size();
  // One title takes two entries of 32 bytes, its own and a closing one, so its data starts at 64.
  // The closing entry holds the end of the data, 64 + 2000 = 2064.
  EXPECT_EQ(le32_at(image, directory + 16), 64u);
  EXPECT_EQ(le32_at(image, directory + 32 + 16), 2064u);
  // The twelve bytes after the offset are six pairs of 00 F0 when the configuration has no key
  // lines. The length is given because the text starts with a NUL, at which a plain conversion
  // would stop.
  EXPECT_EQ(image.substr(directory + 20, 12),
            std::string("\x00\xF0\x00\xF0\x00\xF0\x00\xF0\x00\xF0\x00\xF0", 12));
}

TEST_F(PackImage, TwoTitlesOf100And50And30Bytes) {
  ws.write(
      "QUENTARO.CFG",
      core_and_ipl_rom + "TITLE: First\nTAPEIMG: t1\nTAPEIMG: t2\nTITLE: Second\nTAPEIMG: t3\n");

  expect_image(ws,
               layout_image(in.core, in.ipl_rom, {{"First", {in.t1, in.t2}}, {"Second", {in.t3}}}));

  const std::string image = ws.read("QUENTARO.GBA");
  const std::size_t directory = in.core.size() + in.ipl_rom.size();
  // Two titles and the closing entry make 3 * 32 = 96 bytes. Tapes of one title lie end to end
  // under a single offset, so the second title starts at 96 + 100 + 50 = 246 and the data ends at
  // 246 + 30 = 276.
  EXPECT_EQ(le32_at(image, directory + 16), 96u);
  EXPECT_EQ(le32_at(image, directory + 48), 246u);
  EXPECT_EQ(le32_at(image, directory + 80), 276u);
  EXPECT_EQ(image.size(), in.core.size() + in.ipl_rom.size() + 276);
}

TEST_F(PackImage, OneByteTape) {
  ws.write("one", "\x7f");
  ws.write("QUENTARO.CFG", core_and_ipl_rom + "TITLE: Tiny\nTAPEIMG: one\n");
  expect_image(ws, layout_image(in.core, in.ipl_rom, {{"Tiny", {"\x7f"}}}));
  const std::string image = ws.read("QUENTARO.GBA");
  // No padding follows a tape: one byte at 64 puts the end at 65.
  EXPECT_EQ(le32_at(image, 400 + 16), 64u);
  EXPECT_EQ(le32_at(image, 400 + 48), 65u);
}

TEST_F(PackImage, NamesAreCutToSixteenBytesAndNulFilled) {
  ws.write("QUENTARO.CFG", core_and_ipl_rom +
                               "TITLE: Exactly16Letters\nTAPEIMG: t1\n"
                               "TITLE: A name of twenty c\nTAPEIMG: t2\n"
                               "TITLE: x\nTAPEIMG: t3\n"
                               "TITLE:   Spaced  Out  \nTAPEIMG: t3\n");
  expect_image(ws, layout_image(in.core, in.ipl_rom,
                                {{"Exactly16Letters", {in.t1}},
                                 {"A name of twenty", {in.t2}},
                                 {"x", {in.t3}},
                                 {"Spaced  Out", {in.t3}}}));
  const std::string image = ws.read("QUENTARO.GBA");
  // A name of exactly 16 bytes fills its field and has no NUL after it, so a reader of the
  // directory must stop at the field's width.
  EXPECT_EQ(image.substr(400, 16), "Exactly16Letters");
  // The third title's entry is two entries of 32 bytes further on.
  EXPECT_EQ(image.substr(400 + 64, 16), std::string("x") + std::string(15, '\0'));
}

// As older Notepad saves it: the mark is no part of the first line, whose
// number stays 1.
TEST_F(PackImage, ConfigurationWithAByteOrderMarkIsReadAsWithout) {
  ws.write("QUENTARO.CFG", "\xEF\xBB\xBF" + core_and_ipl_rom + "TITLE: Demo\r\nTAPEIMG: t1\r\n");
  expect_image(ws, layout_image(in.core, in.ipl_rom, {{"Demo", {in.t1}}}));
  // The mark stands in a literal of its own because C is a hexadecimal digit: written together,
  // \xBF would take it in as part of the escape.
  expect_pack_refuses(ws,
                      "\xEF\xBB\xBF"
                      "CORE: nothing\n",
                      "1: Cannot find 'nothing'\n");
}

TEST_F(PackImage, SameTapeNamedTwiceIsCopiedTwice) {
  ws.write("QUENTARO.CFG",
           core_and_ipl_rom + "TITLE: A\nTAPEIMG: t2\nTAPEIMG: t2\nTITLE: B\nTAPEIMG: t2\n");
  expect_image(ws, layout_image(in.core, in.ipl_rom, {{"A", {in.t2, in.t2}}, {"B", {in.t2}}}));
}

TEST_F(PackImage, SixteenTitlesOfSixteenTapes) {
  std::string config = core_and_ipl_rom;
  std::vector<layout_title> titles;
  for (int k = 0; k < 16; ++k) {
    config += "TITLE: Title " + std::to_string(k) + "\n";
    titles.push_back({"Title " + std::to_string(k), {}});
    for (int i = 0; i < 16; ++i) {
      const std::string name = "tape-" + std::to_string(k) + "-" + std::to_string(i);
      // Lengths run from 1 to 256 and differ for every tape, so a swapped, missing or repeated
      // tape shifts what follows it. Sixteen of each is the most the packer accepts.
      const std::string bytes = pattern(1 + k * 16 + i, 100 + k * 16 + i);
      ws.write(name, bytes);
      config += "TAPEIMG: " + name + "\n";
      titles.back().tapes.push_back(bytes);
    }
  }
  ws.write("QUENTARO.CFG", config);
  expect_image(ws, layout_image(in.core, in.ipl_rom, titles));
}

TEST_F(PackImage, ConfigurationSyntaxAsUsersWriteIt) {
  // Comments, blank and whitespace lines, CR LF endings, any letter case,
  // whitespace around the colon, inner spaces in a path, and CORE and IPLROM
  // lines anywhere, the last of each winning.
  ws.write("tape with spaces", in.t2);
  // A ROM of another length than ipl.rom also moves the directory, so using the first IPLROM line
  // instead of the last would show at once.
  const std::string other_rom = pattern(64, 77);
  ws.write("other.rom", other_rom);
  ws.write("QUENTARO.CFG",
           "# Cartridge\r\n"
           "\r\n"
           "IPLROM: ipl.rom\r\n"
           "   \t \r\n"
           "\t# indented comment\r\n"
           "title   :First\r\n"
           "TapeImg\t:\t t1 \t\r\n"
           "core:core.bin\r\n"
           "TITLE: Second\n"
           "tapeimg: tape with spaces\n"
           "IplRom :  other.rom\n");
  expect_image(ws, layout_image(in.core, other_rom, {{"First", {in.t1}}, {"Second", {in.t2}}}));
}

TEST_F(PackImage, DefaultCoreAndFurtherArgumentsIgnored) {
  ws.write("QUENTARO.BIN", in.core);
  ws.write("my.cfg", "IPLROM: ipl.rom\nTITLE: A\nTAPEIMG: t1\n");
  expect_image(ws, layout_image(in.core, in.ipl_rom, {{"A", {in.t1}}}),
               {"my.cfg", "second", "third"});
}

TEST_F(PackImage, NulEndsTheTitleLine) {
  // The explicit length carries the text past the NUL; built from the bare literal, the string
  // would end at "Demo" and the tape line would be lost.
  ws.write("QUENTARO.CFG",
           core_and_ipl_rom + std::string("TITLE: Demo\0junk  \nTAPEIMG: t1\n", 30));
  expect_image(ws, layout_image(in.core, in.ipl_rom, {{"Demo", {in.t1}}}));
}

TEST_F(PackImage, LongestPathALineHolds) {
  // "TAPEIMG:" and a line feed leave 246 bytes of the 255 for the path.
  std::filesystem::create_directory(ws.path(std::string(200, 'd')));
  // 200 + 1 + 45 = 246 bytes of path, and 8 + 246 + 1 = 255 for the line. One byte more and the
  // line would be read in two pieces.
  const std::string path = std::string(200, 'd') + "/" + std::string(45, 'f');
  ws.write(path, in.t3);
  ws.write("QUENTARO.CFG", core_and_ipl_rom + "TITLE: Long\nTAPEIMG:" + path + "\n");
  expect_image(ws, layout_image(in.core, in.ipl_rom, {{"Long", {in.t3}}}));
}

TEST_F(PackImage, ReplacesAnExistingImageWithNewFilePermissions) {
  // The old image is longer than the new one, 5000 bytes against 300 + 100 + 64 + 100 = 564, so
  // writing over it without cutting it would leave a tail.
  ws.write("QUENTARO.GBA", std::string(5000, 'o'));
  chmod(ws.path("QUENTARO.GBA").c_str(), 0600);
  ws.write("QUENTARO.CFG", core_and_ipl_rom + "TITLE: A\nTAPEIMG: t1\n");

  expect_image(ws, layout_image(in.core, in.ipl_rom, {{"A", {in.t1}}}));

  // The mask can only be read by setting another, so the second call puts the old one back. With a
  // mask of 022 the image must have mode 0644, not the 0600 of the file it replaces.
  const mode_t mask = umask(0);
  umask(mask);
  struct stat status {};
  ASSERT_EQ(stat(ws.path("QUENTARO.GBA").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

TEST_F(PackImage, ConfigurationFromAPipe) {
  run_options options;
  // The names in the configuration and the image's own name are relative, so they resolve in the
  // workspace only if the child runs there.
  options.cwd = ws.dir();
  options.stdin_pipe = true;
  // A pipe can be read only once and cannot be rewound, so this fails if the packer goes through
  // its configuration twice or asks for its size first.
  tool_process process(pack_program, {"/dev/stdin"}, options);
  process.write_stdin(core_and_ipl_rom + "TITLE: Piped\nTAPEIMG: t1\n");
  const run_result run = process.finish();
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(ws.read("QUENTARO.GBA"), layout_image(in.core, in.ipl_rom, {{"Piped", {in.t1}}}));
}

}  // namespace
