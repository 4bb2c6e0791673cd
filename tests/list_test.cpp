// quentaro-list end to end: images packed by quentaro-pack and listed back,
// and every way an image can fail to be listed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "format/directory_entry.h"
#include "support/layout_image.h"
#include "support/refusal_case.h"
#include "support/tool_paths.h"

namespace fs = std::filesystem;

namespace {

// Runs the tools as separate processes in a scratch folder and compares what they print with exact
// text. pack_ok writes a configuration and packs it to QUENTARO.GBA; list_in runs the lister in
// the same folder, and expect_listing checks its output, its empty error stream and status 0.
// Expected positions follow from the format: a directory takes 32 bytes for each title and 32 more
// to close it, and tape offsets count from the directory's start. Refusals go through
// expect_refused, while the quoting test calls quote_name without running a tool.
run_result list_in(const workspace& ws, const std::vector<std::string>& args = {}) {
  run_options options;
  options.cwd = ws.dir();
  return run_tool(list_program, args, options);
}

// A failed ASSERT leaves this helper but not the test that called it, so later failures in the
// same test may only follow from a pack that did not work.
void pack_ok(const workspace& ws, const std::string& config) {
  ws.write("QUENTARO.CFG", config);
  const run_result run = pack_in(ws);
  ASSERT_EQ(run.status, 0) << run.err;
}

// The whole of standard output is compared and the error stream has to be empty, so the notice
// about an image over 32 MiB counts as part of a successful listing.
void expect_listing(const workspace& ws, const std::vector<std::string>& args,
                    const std::string& expected) {
  const run_result run = list_in(ws, args);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, expected);
}

using ListRoundTrip = with_inputs<>;
using ListOutput = with_inputs<>;

// A name's text as itself, and every byte that is not text escaped: the
// bytes of a control, a format character, a private or unassigned code
// point, an ill-formed sequence, a character cut short at the end.
TEST(QuotedName, TextAsItselfAndEveryOtherByteEscaped) {
  // Two of the names are split into adjacent literals because a hex escape takes in every hex
  // digit that follows: without the split, the 'b' or 'A' after it would become part of the
  // escape.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Café", "\"Café\""},
      {"ブロック", "\"ブロック\""},
      {"ブロックく\xE3", "\"ブロックく\\xE3\""},  // 16 bytes, the last character cut
      {"Ελλάδα", "\"Ελλάδα\""},
      {"Москва", "\"Москва\""},
      {"ｶﾀ　Ｂ", "\"ｶﾀ　Ｂ\""},  // half and full width, the ideographic space
      {"\xF0\x9F\x98\x80!", "\"\xF0\x9F\x98\x80!\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\x01\x7F\x1F", "\"\\x01\\x7F\\x1F\""},
      {"\xE2\x80\xAEtxt", "\"\\xE2\\x80\\xAEtxt\""},  // a right-to-left override
      {"\xE2\x80\x8B\xEF\xBB\xBF", "\"\\xE2\\x80\\x8B\\xEF\\xBB\\xBF\""},  // zero width
      {"a\xC2\xA0"
       "b\xC2\xAD",
       "\"a\\xC2\\xA0b\\xC2\\xAD\""},                             // no-break space, soft hyphen
      {"\xEE\x80\x80\xCD\xB8", "\"\\xEE\\x80\\x80\\xCD\\xB8\""},  // private use, unassigned
      {"\xF0\x9F\xA4\x94", "\"\\xF0\\x9F\\xA4\\x94\""},           // past the table's pictographs
      {"\xC3"
       "A\xC0\xAF\xED\xA0\x80",
       "\"\\xC3A\\xC0\\xAF\\xED\\xA0\\x80\""},  // ill-formed
  };
  for (const auto& [name, quoted] : cases) {
    // std::copy checks no bound, so a name in the table may have 16 bytes at most. Shorter names
    // are padded with zeros; one of exactly 16 has no zero after it, and quote_name has to stop at
    // the end of the field.
    std::uint8_t entry[16] = {};
    std::copy(name.begin(), name.end(), entry);
    EXPECT_EQ(quote_name(entry), quoted) << name;
  }
}

// The directory starts at 528 + 256 = 784 and takes 4 * 32 = 128 bytes, so the first tape is at
// 128, the next title's at 128 + 342 = 470 and the last at 470 + 300 = 770. The image ends at 784
// + 128 + 902 = 1814.
TEST(ListDemo, ListsWhatItPacks) {
  workspace ws;
  const run_result made = run_tool(
      CMAKE_COMMAND,
      {"-DOUT=" + ws.dir(), "-P", QUENTARO_SOURCE_DIR "/examples/demo/make_inputs.cmake"}, {});
  ASSERT_EQ(made.status, 0) << made.err;
  fs::copy_file(QUENTARO_SOURCE_DIR "/examples/demo/QUENTARO.CFG", ws.path("QUENTARO.CFG"));
  ASSERT_EQ(pack_in(ws).status, 0);
  // Core 528 and ROM 256 bytes; tapes of 190 and 152, 300, and 260 bytes.
  expect_listing(
      ws, {},
      "QUENTARO.GBA: 3 titles, directory at byte 784, 902 bytes of tape data, image 1814 bytes\n"
      "1 \"Star Runner\" 342 bytes at 128: A=SPACE B=SHIFT START=CR\n"
      "2 \"Maze Walk\" 300 bytes at 470: L=Z R=X\n"
      "3 \"Typing Tutor\" 260 bytes at 770\n");
}

// t1, t2 and t3 are each used by two titles and stored once for each use, which makes 2 * (100 +
// 50 + 30) = 360 bytes of tape data. The third title gives its buttons out of order, and the
// listing puts them in its own fixed order.
TEST_F(ListRoundTrip, SizesOffsetsNamesAndButtons) {
  // Core 300, ROM 100, tapes of 100, 50 and 30 bytes.
  pack_ok(ws, core_and_ipl_rom +
                  "TITLE: Demo\nTAPEIMG: t1\nTAPEIMG: t2\nA: SPACE\nSTART: F1\n"
                  "TITLE: Game Two\nTAPEIMG: t3\n"
                  "TITLE: Exactly16Letters\nTAPEIMG: t3\nR: :\nB: shift\nL: kana\nA: /\nSTART: f5\n"
                  "TITLE: Say \"hi\" \\ there, you\nTAPEIMG: t1\n"
                  "TITLE: Caf\xC3\xA9 \x01\x7F!\nTAPEIMG: t2\n");
  // Names are cut at 16 bytes before they are quoted: the fourth ends after "there", its 16th
  // byte, and the backslashes added by the listing do not count towards the 16.
  expect_listing(
      ws, {"QUENTARO.GBA"},
      "QUENTARO.GBA: 5 titles, directory at byte 400, 360 bytes of tape data, image 952 bytes\n"
      "1 \"Demo\" 150 bytes at 192: A=SPACE START=F1\n"
      "2 \"Game Two\" 30 bytes at 342\n"
      "3 \"Exactly16Letters\" 30 bytes at 372: A=/ B=SHIFT L=KANA R=: START=F5\n"
      "4 \"Say \\\"hi\\\" \\\\ there\" 100 bytes at 402\n"
      "5 \"Caf\xC3\xA9 \\x01\\x7F!\" 50 bytes at 502\n");
}

// The larger core and ROM replace the fixture's files of the same names, which moves the directory
// to 4096 + 256 = 4352; the fixture's tapes stay as they are.
TEST_F(ListRoundTrip, TheExampleOfTheManualPage) {
  ws.write("core.bin", pattern(4096, 21));
  ws.write("ipl.rom", pattern(256, 22));
  pack_ok(ws, core_and_ipl_rom +
                  "TITLE: Demo\nTAPEIMG: t1\nTAPEIMG: t2\nA: SPACE\nSTART: F1\n"
                  "TITLE: Game Two\nTAPEIMG: t3\n");
  expect_listing(
      ws, {},
      "QUENTARO.GBA: 2 titles, directory at byte 4352, 180 bytes of tape data, image 4628 bytes\n"
      "1 \"Demo\" 150 bytes at 96: A=SPACE START=F1\n"
      "2 \"Game Two\" 30 bytes at 246\n");
}

// Counts of one take the singular, "1 title" and "1 byte", in the summary and in the title's own
// line.
TEST_F(ListRoundTrip, OneTitleOfOneByte) {
  ws.write("one", "x");
  pack_ok(ws, core_and_ipl_rom + "TITLE: Tiny\nTAPEIMG: one\n");
  expect_listing(
      ws, {},
      "QUENTARO.GBA: 1 title, directory at byte 400, 1 byte of tape data, image 465 bytes\n"
      "1 \"Tiny\" 1 byte at 64\n");
}

TEST_F(ListRoundTrip, SixteenTitles) {
  std::string config = core_and_ipl_rom;
  std::string expected =
      "QUENTARO.GBA: 16 titles, directory at byte 400, 480 bytes of tape data, "
      "image 1424 bytes\n";
  // Sixteen titles make a directory of 17 * 32 = 544 bytes, where the first tape starts; title 16
  // is at 544 + 30 * 15 = 994. The remainder by 10 keeps each key a single digit, so title 10 gets
  // key 0.
  for (int k = 1; k <= 16; ++k) {
    config +=
        "TITLE: Title " + std::to_string(k) + "\nTAPEIMG: t3\nB: " + std::to_string(k % 10) + "\n";
    expected += std::to_string(k) + " \"Title " + std::to_string(k) + "\" 30 bytes at " +
                std::to_string(544 + 30 * (k - 1)) + ": B=" + std::to_string(k % 10) + "\n";
  }
  pack_ok(ws, config);
  expect_listing(ws, {}, expected);
}

TEST_F(ListRoundTrip, LookAlikeDirectoryInTheCore) {
  // The core carries bytes that pass for a directory of one title; the real
  // directory comes later, and the last one wins. --at can still show the other.
  const std::size_t fake_at = 100;
  const std::size_t core_size = 300;
  // 300 + 100 + 64 + 30 = 494. The size has to be known before packing, because the false
  // directory in the core must state where the image ends.
  const std::size_t image_size = core_size + in.ipl_rom.size() + 64 + in.t3.size();
  std::string core = pattern(core_size, 11);
  // First the 32-byte record of a title: a 16-byte name, the offset of its tape data and six slots
  // without a key. 64 is the length of a directory of one title, so its data starts right behind
  // it.
  std::string fake = std::string("Fake", 4) + std::string(12, '\0') + le32(64);
  for (int slot = 0; slot < 6; ++slot) fake += std::string("\x00\xF0", 2);
  // Then the closing record: an empty name and the offset of the image's end from this directory,
  // 494 - 100 = 394. An end that missed the image's last byte would keep the bytes from passing
  // for a directory.
  fake += std::string(16, '\0') + le32(static_cast<std::uint32_t>(image_size - fake_at)) +
          std::string(12, '\0');
  // 64 bytes replace 64, so the core keeps its 300 bytes and the size worked out above stays true.
  core.replace(fake_at, fake.size(), fake);
  ws.write("core.bin", core);
  pack_ok(ws, core_and_ipl_rom + "TITLE: Real\nTAPEIMG: t3\n");

  expect_listing(
      ws, {},
      "QUENTARO.GBA: 1 title, directory at byte 400, 30 bytes of tape data, image 494 bytes\n"
      "1 \"Real\" 30 bytes at 64\n");
  // Read from byte 100, all that follows the false directory is tape data: 394 - 64 = 330 bytes,
  // the real directory included.
  expect_listing(
      ws, {"--at", "100"},
      "QUENTARO.GBA: 1 title, directory at byte 100, 330 bytes of tape data, image 494 bytes\n"
      "1 \"Fake\" 330 bytes at 64\n");
  expect_listing(
      ws, {"--at", "400", "QUENTARO.GBA"},
      "QUENTARO.GBA: 1 title, directory at byte 400, 30 bytes of tape data, image 494 bytes\n"
      "1 \"Real\" 30 bytes at 64\n");
}

TEST_F(ListRoundTrip, PackedImageAsTheLastTape) {
  // Its directory also ends at the end of the image and comes after the
  // real one, so the search takes it; --at names the real one.
  pack_ok(ws, core_and_ipl_rom + "TITLE: Inner\nTAPEIMG: t3\n");
  // The second pack writes QUENTARO.GBA again, so the first image needs a name of its own to serve
  // as a tape.
  fs::rename(ws.path("QUENTARO.GBA"), ws.path("inner.gba"));
  pack_ok(ws, core_and_ipl_rom + "TITLE: Outer\nTAPEIMG: t1\nTAPEIMG: inner.gba\n");

  // The inner image is 494 bytes with its directory at 400. In the outer one it follows 400 bytes
  // of core and ROM, a 64-byte directory and t1's 100 bytes, so that directory lands at 564 + 400
  // = 964.
  expect_listing(
      ws, {},
      "QUENTARO.GBA: 1 title, directory at byte 964, 30 bytes of tape data, image 1058 bytes\n"
      "1 \"Inner\" 30 bytes at 64\n");
  expect_listing(
      ws, {"--at", "400"},
      "QUENTARO.GBA: 1 title, directory at byte 400, 594 bytes of tape data, image 1058 bytes\n"
      "1 \"Outer\" 594 bytes at 64\n");
}

TEST_F(ListRoundTrip, LargerThanTheCartridgeSpace) {
  // resize_file needs a file that exists, so an empty one is written first and then extended with
  // zeros to 33 MiB, one more than the cartridge space.
  ws.write("big.core", "");
  fs::resize_file(ws.path("big.core"), 33 << 20);
  pack_ok(ws, "CORE: big.core\nIPLROM: ipl.rom\nTITLE: Big\nTAPEIMG: t3\n");
  // The directory is at 34603008 + 100 = 34603108, and 64 + 30 bytes more make the image 34603202
  // bytes.
  expect_listing(ws, {},
                 "QUENTARO.GBA: 1 title, directory at byte 34603108, 30 bytes of tape data, image "
                 "34603202 bytes\n"
                 "1 \"Big\" 30 bytes at 64\n"
                 "QUENTARO.GBA: the image is larger than the console's 32 MiB (33554432 bytes) of "
                 "cartridge space\n");
}

// The whole message for wrong arguments, and also the first line of the help.
const std::string usage = "Usage: quentaro-list [--at BYTES] [IMAGE]\n";

// The test body below makes the files named here. Positions 399 and 401 lie on either side of
// good.gba's directory at 400. The largest 64-bit number is refused as an argument, while
// 9999999999999999999 is taken as a position where nothing is found.
const std::vector<refusal_case> list_refusals = {
    {"NoDefaultImage", {}, "Image file 'QUENTARO.GBA' was not found\n"},
    {"MissingImage", {"gone.gba"}, "Image file 'gone.gba' was not found\n"},
    {"DirectoryAsImage", {"a directory"}, "Image file 'a directory' is not a regular file\n"},
    {"FifoAsImage", {"a fifo"}, "Image file 'a fifo' is not a regular file\n"},
    {"DeviceAsImage", {"/dev/zero"}, "Image file '/dev/zero' is not a regular file\n"},
    {"EmptyImage", {"empty.gba"}, "Image file 'empty.gba' is empty\n"},
    {"SixtyThreeBytes", {"63.gba"}, "No title directory found in '63.gba'\n"},
    {"RandomBytes", {"random.gba"}, "No title directory found in 'random.gba'\n"},
    {"TruncatedImage", {"truncated.gba"}, "No title directory found in 'truncated.gba'\n"},
    {"ImageWithAByteMore", {"longer.gba"}, "No title directory found in 'longer.gba'\n"},
    {"SparseFourGibibytes", {"sparse.gba"}, "No title directory found in 'sparse.gba'\n"},
    {"AtAPositionWithoutOne",
     {"--at", "399", "good.gba"},
     "No title directory at byte 399 of 'good.gba'\n"},
    {"AtThePositionAfter",
     {"good.gba", "--at", "401"},
     "No title directory at byte 401 of 'good.gba'\n"},
    {"AtPastTheEnd", {"--at", "18446744073709551615", "good.gba"}, usage},
    {"AtFarPastTheEnd",
     {"--at", "9999999999999999999", "good.gba"},
     "No title directory at byte 9999999999999999999 of 'good.gba'\n"},
    {"AtWithoutNumber", {"--at"}, usage},
    {"AtNotANumber", {"--at", "12x", "good.gba"}, usage},
    {"AtNegative", {"--at", "-1", "good.gba"}, usage},
    {"AtTwice", {"--at", "1", "--at", "2", "good.gba"}, usage},
    {"UnknownOption", {"-v"}, usage},
    {"TwoImages", {"good.gba", "good.gba"}, usage},
};

class ListRefuses : public with_inputs<testing::TestWithParam<refusal_case>> {};

TEST_P(ListRefuses, WithOneLineAndStatus255) {
  pack_ok(ws, core_and_ipl_rom + "TITLE: A\nTAPEIMG: t1\n");
  const std::string good = ws.read("QUENTARO.GBA");
  // Renaming also leaves the folder without a QUENTARO.GBA, which the case without arguments
  // relies on.
  fs::rename(ws.path("QUENTARO.GBA"), ws.path("good.gba"));
  fs::create_directory(ws.path("a directory"));
  // Nothing ever writes to this fifo, so a lister that opened it for plain reading would wait
  // forever instead of refusing it.
  ASSERT_EQ(mkfifo(ws.path("a fifo").c_str(), 0644), 0);
  ws.write("empty.gba", "");
  // One byte less than the smallest directory, which is 64 bytes for a single title.
  ws.write("63.gba", good.substr(good.size() - 63));
  ws.write("random.gba", pattern(100000, 77));
  // The directory's closing record puts the end at byte 564. One byte less here, and one more in
  // longer.gba, and the directory no longer ends where the file does.
  ws.write("truncated.gba", good.substr(0, good.size() - 1));
  ws.write("longer.gba", good + "x");
  ws.write("sparse.gba", "");
  // 4 GiB is 2^32, a size that would wrap to 0 in 32 bits. The file is a hole, so it needs hardly
  // any room on a disk that supports them.
  fs::resize_file(ws.path("sparse.gba"), std::uint64_t{4} << 30);

  expect_refused(ws, GetParam().message, [&] { return list_in(ws, GetParam().args); });
}

INSTANTIATE_TEST_SUITE_P(Images, ListRefuses, testing::ValuesIn(list_refusals), refusal_case_name);

TEST_F(ListOutput, ListingThatCannotBeWritten) {
  pack_ok(ws, core_and_ipl_rom + "TITLE: A\nTAPEIMG: t1\n");
  run_options options;
  options.cwd = ws.dir();
  // Writes to /dev/full fail for want of space. A text this short may wait in a buffer, so the
  // failure may show only when the output is flushed at the end.
  options.stdout_path = "/dev/full";
  // Whatever it has to say on standard output: the listing, the help or the version.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"-h"}, {"--help"}, {"--version"}}) {
    const run_result run = run_tool(list_program, args, options);
    EXPECT_EQ(run.err, "Cannot write the listing\n") << testing::PrintToString(args);
    EXPECT_EQ(run.status, 255) << testing::PrintToString(args);
  }
}

TEST_F(ListOutput, ListingPastAFileSizeLimit) {
  // SIGXFSZ at its default, as a shell leaves it: the write fails and is
  // said, instead of the signal ending the lister with nothing said.
  pack_ok(ws, core_and_ipl_rom + "TITLE: A\nTAPEIMG: t1\n");
  run_options options;
  options.cwd = ws.dir();
  // The limit applies to regular files, so the listing goes to one here and not to a device; 16
  // bytes are fewer than its first line has.
  options.stdout_path = ws.path("listing.txt");
  options.file_size_limit = 16;
  const run_result run = run_tool(list_program, {}, options);
  EXPECT_EQ(run.err, "Cannot write the listing\n");
  EXPECT_EQ(run.status, 255);
}

TEST_F(ListOutput, TapeDataUpToTheLargestTapeTotal) {
  // Sparse images of one title, the directory at byte 16: the most tape data
  // that a packed image can hold, and a byte more.
  const auto sparse = [&](const char* name, std::uint32_t tape_data) {
    // Only the first 80 bytes are written; resizing adds the tape data as a hole, so that images
    // of 2 GiB stay cheap to make.
    const std::string directory = layout_directory({tape_data});
    ws.write(name, std::string(16, '\0') + directory);
    fs::resize_file(ws.path(name), 16 + directory.size() + std::uint64_t{tape_data});
  };
  sparse("edge.gba", 2147483647u);
  // 2^31, one more than the largest total. The file is as long as its directory says, so the total
  // alone is what gets it refused.
  sparse("over.gba", 2147483648u);

  expect_listing(ws, {"edge.gba"},
                 "edge.gba: 1 title, directory at byte 16, 2147483647 bytes of tape data, image "
                 "2147483727 bytes\n"
                 "1 \"Title 1\" 2147483647 bytes at 64\n"
                 "edge.gba: the image is larger than the console's 32 MiB (33554432 bytes) of "
                 "cartridge space\n");
  // The search takes the same rule as --at, which is quicker to ask.
  const run_result run = list_in(ws, {"--at", "16", "over.gba"});
  EXPECT_EQ(run.err, "No title directory at byte 16 of 'over.gba'\n");
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out, "");
}

TEST(ListHelp, PrintsUsageAndSucceeds) {
  workspace ws;
  for (const char* flag : {"-h", "--help"}) {
    const run_result run = list_in(ws, {flag});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // rfind from position 0 can match only at the very start, so this asks that the help begin
    // with the usage line.
    EXPECT_EQ(run.out.rfind(usage, 0), 0u) << run.out;
  }
  // Windows' own switch there, and an image's name anywhere else.
  const run_result run = list_in(ws, {"/?"});
  // The expected result depends on the tools under test: for Windows tools "/?" has to print the
  // same as -h, elsewhere it is a path to a file that is not there.
  const bool windows = testing_windows_tools();
  EXPECT_EQ(run.out, windows ? list_in(ws, {"-h"}).out : "");
  EXPECT_EQ(run.err, windows ? "" : "Image file '/?' was not found\n");
  EXPECT_EQ(run.status, windows ? 0 : 255);
}

TEST(ListVersion, IsTheProjectVersionAsTheManualPagesCarryIt) {
  workspace ws;
  const run_result run = list_in(ws, {"--version"});
  EXPECT_EQ(run.out, "quentaro-list " QUENTARO_VERSION "\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  for (const char* page : {"quentaro-pack.1", "quentaro-list.1"}) {
    std::ifstream in(std::string(QUENTARO_SOURCE_DIR "/man/") + page);
    std::string title;
    // A page that cannot be opened leaves the title empty, and the search below then fails. Both
    // pages carry the name quentaro-pack with the version in their first line, the lister's page
    // too.
    std::getline(in, title);
    EXPECT_NE(title.find("\"quentaro-pack " QUENTARO_VERSION "\""), std::string::npos) << title;
    // The lister's own name and version stand further down its page; getline has taken the first
    // line, so this reads and searches the rest.
    if (std::string(page) == "quentaro-list.1") {
      const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      EXPECT_NE(text.find("\"quentaro-list " QUENTARO_VERSION "\""), std::string::npos);
    }
  }
}

}  // namespace
