// quentaro-unpack end to end: images built from the layout table, unpacked,
// packed again by quentaro-pack in the new folder and compared byte for byte
// with the image; and every refusal, which leaves no folder behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "support/layout_image.h"
#include "support/refusal_case.h"
#include "support/tool_paths.h"

namespace fs = std::filesystem;

namespace {

// The options are taken by value, so setting the working directory does not change the caller's
// copy. Running inside the workspace lets tests give short relative paths, which the messages then
// quote as given.
run_result unpack_in(const workspace& ws, const std::vector<std::string>& args,
                     run_options options = {}) {
  options.cwd = ws.dir();
  return run_tool(unpack_program, args, options);
}

// A directory iterator gives entries in no set order, so the names are sorted before they are
// compared with a list.
std::vector<std::string> entries_of(const std::string& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The second byte is 0xF0 plus the row: key(0x10, 6) gives {0x10, 0xF6}. The sum is an int, so the
// cast is needed for it to stand inside braces without a narrowing error.
key_bytes key(std::uint8_t mask, int row) { return {mask, static_cast<std::uint8_t>(0xF0 + row)}; }

// Exactly one bit changes, so the result has the same length and differs from the input in one
// byte. The index must lie inside the string.
std::string flipped(std::string bytes, std::size_t at) {
  bytes[at] = static_cast<char>(bytes[at] ^ 1);
  return bytes;
}

// The parts that layout_image joins into one image, kept apart so that the unpacked core and IPL
// ROM can be compared with what went in.
struct cartridge {
  const char* label;
  std::string core;
  std::string ipl_rom;
  std::vector<layout_title> titles;
};

void PrintTo(const cartridge& c, std::ostream* out) { *out << c.label; }

// Sets only the slots it is given and leaves the others as the title had them. Slots count from 0,
// and the title is a copy, so it can be used on a temporary inside a table.
layout_title with_keys(layout_title title, std::vector<std::pair<int, key_bytes>> keys) {
  for (const auto& [slot, bytes] : keys) title.keys[slot] = bytes;
  return title;
}

// A core of 300 bytes whose bytes at 100 pass for a directory of one title
// whose end entry points at the end of an image of `image_size` bytes.
std::string core_with_look_alike(std::size_t image_size) {
  std::string core = pattern(300, 11);
  // The name is padded to 16 bytes, and the offset 64 is where the first tape would start, counted
  // from the directory itself: one entry and the end entry of 32 bytes each.
  std::string fake = std::string("Fake", 4) + std::string(12, '\0') + le32(64);
  // The explicit length is needed because the first byte is NUL; without it the string would be
  // empty and the entry 12 bytes short.
  for (int slot = 0; slot < 6; ++slot) fake += std::string("\x00\xF0", 2);
  // The end offset counts from the fake directory at 100, so for the 494-byte image in the table
  // below it is 394, the exact end of that image.
  fake += std::string(16, '\0') + le32(static_cast<std::uint32_t>(image_size - 100)) +
          std::string(12, '\0');
  // The fake is 64 bytes long and replaces 64, so the core keeps its 300 bytes and the real
  // directory stays where the caller worked it out to be.
  return core.replace(100, fake.size(), fake);
}

// Goes through slots 0 to 4 with masks 0x80, 0x40, 0x20, 0x10 and 0x08, starting again after every
// fifth title. The tapes grow from 10 to 115 bytes, so a tape given to the wrong title shows in
// its length. More than nine titles also takes the file numbers to two digits.
std::vector<layout_title> sixteen_titles() {
  std::vector<layout_title> titles;
  for (int k = 0; k < 16; ++k) {
    titles.push_back(with_keys({"Title " + std::to_string(k + 1),
                                {pattern(static_cast<std::size_t>(10 + 7 * k), 40u + k)},
                                {}},
                               {{k % 5, key(static_cast<std::uint8_t>(0x80 >> (k % 5)), 5)}}));
  }
  return titles;
}

// Each cartridge must survive unpacking and packing unchanged. The names ending in whitespace fill
// all 16 bytes, the only length at which such a name can be kept; others hold control bytes, bytes
// beyond ASCII, or a "#" at the front that must not be read as a comment. The look-alike's size
// argument, 300 + 100 + 64 + 30, must follow the sizes of the parts beside it. The last cartridge
// has the smallest core, ROM and tape, one byte each.
const std::vector<cartridge> cartridges = {
    {"NamesAndButtons",
     pattern(528, 1),
     pattern(256, 2),
     {
         with_keys({"Star Runner", {pattern(190, 3), pattern(152, 4)}, {}},
                   {{0, key(0x10, 6)}, {1, key(0x01, 8)}, {4, key(0x01, 0)}}),
         {"Ends in a space ", {pattern(30, 5)}, {}},
         with_keys({"Tabbed  name\t\v\f\t", {pattern(31, 6)}, {}}, {{3, key(0x02, 0)}}),
         with_keys({"Caf\xC3\xA9 \x01\x7F\xFF!", {pattern(32, 7)}, {}},
                   {{2, key(0x80, 0)}, {3, key(0x02, 0)}}),
         with_keys({"Exactly16Letters", {pattern(33, 8), pattern(1, 9), pattern(2, 10)}, {}},
                   {{0, key(0x01, 7)},
                    {1, key(0x20, 0)},
                    {2, key(0x04, 0)},
                    {3, key(0x08, 9)},
                    {4, key(0x40, 1)}}),
         {"#Say \"hi\" \\ x", {pattern(34, 11)}, {}},
     }},
    {"LookAlikeDirectoryInTheCore",
     core_with_look_alike(300 + 100 + 64 + 30),
     pattern(100, 12),
     {{"Real", {pattern(30, 13)}, {}}}},
    {"SixteenTitles", pattern(1000, 14), pattern(4096, 15), sixteen_titles()},
    {"OneByteEach", "C", "R", {{"T", {"x"}, {}}}},
};

class UnpackRoundTrip : public testing::TestWithParam<cartridge> {};

// Unpacks the image twice, once with only the core given and once with only the IPL ROM, and
// expects the same files both times, since the part not given is found from the rest of the front.
TEST_P(UnpackRoundTrip, PacksTheSameImageWithEitherPart) {
  const cartridge& c = GetParam();
  const std::string image = layout_image(c.core, c.ipl_rom, c.titles);
  std::vector<std::string> expected_files = {"QUENTARO.CFG", "core.bin", "ipl.rom"};
  for (std::size_t k = 1; k <= c.titles.size(); ++k) {
    // Numbers have at least two digits: title01.tape to title09.tape, then title10.tape.
    expected_files.push_back((k < 10 ? "title0" : "title") + std::to_string(k) + ".tape");
  }
  // Sorted because entries_of returns its names sorted, and the two lists are compared in order.
  std::sort(expected_files.begin(), expected_files.end());

  workspace ws;
  ws.write("cart.gba", image);
  ws.write("my.core", c.core);
  ws.write("my.rom", c.ipl_rom);
  for (const auto& [option, file] : {std::pair{"--core", "my.core"}, {"--ipl-rom", "my.rom"}}) {
    SCOPED_TRACE(option);
    const std::string dir = std::string("out") + option;
    const run_result unpacked = unpack_in(ws, {option, file, "cart.gba", dir});
    // The output is checked before the status, so that a failed run shows its message before the
    // ASSERT ends the test.
    EXPECT_EQ(unpacked.err, "");
    EXPECT_EQ(unpacked.out, "");
    ASSERT_EQ(unpacked.status, 0);
    EXPECT_EQ(entries_of(ws.path(dir)), expected_files);
    EXPECT_EQ(ws.read(dir + "/core.bin"), c.core);
    EXPECT_EQ(ws.read(dir + "/ipl.rom"), c.ipl_rom);

    run_options in_folder;
    // The packer gets no arguments here, so it has to find QUENTARO.CFG in its working directory,
    // and the file names in the configuration are relative to that folder as well.
    in_folder.cwd = ws.path(dir);
    const run_result packed = run_tool(pack_program, {}, in_folder);
    ASSERT_EQ(packed.status, 0) << packed.err;
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole binary images.
    EXPECT_TRUE(ws.read(dir + "/QUENTARO.GBA") == image);
  }
  // The full listing shows that no temporary folder is left and that the packer wrote its image
  // inside the new folder, not beside it.
  EXPECT_EQ(ws.entries(), (std::vector<std::string>{"cart.gba", "my.core", "my.rom", "out--core",
                                                    "out--ipl-rom"}));
}

INSTANTIATE_TEST_SUITE_P(Cartridges, UnpackRoundTrip, testing::ValuesIn(cartridges),
                         [](const testing::TestParamInfo<cartridge>& info) {
                           return std::string(info.param.label);
                         });

// Fixes the whole text of a configuration, down to the spacing, the blank line before each title
// and the comment above a name that needs the extra ".".
TEST(UnpackRoundTrip, TheConfigurationIsWhatAPersonWouldWrite) {
  workspace ws;
  layout_title demo{"Demo", {pattern(100, 3), pattern(50, 4)}, {}};
  demo.keys[0] = key(0x10, 6);
  demo.keys[4] = key(0x80, 9);
  ws.write("cart.gba", layout_image("core", "rom", {demo, {"Ends in a space ", {"x"}, {}}}));
  ws.write("rom", "rom");
  // The core and the ROM take 4 + 3 bytes, so the directory stands at byte 7. The separator after
  // "out" must not matter when the folder is new.
  ASSERT_EQ(unpack_in(ws, {"--ipl-rom", "rom", "--at", "7", "cart.gba", "out/"}).status, 0);
  EXPECT_EQ(ws.read("out/QUENTARO.CFG"),
            "# Unpacked from 'cart.gba'\n"
            "CORE:    core.bin\n"
            "IPLROM:  ipl.rom\n"
            "\n"
            "TITLE:   Demo\n"
            "TAPEIMG: title01.tape\n"
            "A:       SPACE\n"
            "START:   F1\n"
            "\n"
            "# The name ends in whitespace: the \".\" after its 16 bytes keeps it, and is cut\n"
            "TITLE:   Ends in a space .\n"
            "TAPEIMG: title02.tape\n");
  // Both blocks of the first title are in one file, one after the other.
  EXPECT_EQ(ws.read("out/title01.tape"), pattern(100, 3) + pattern(50, 4));
}

// Refusals must print exactly this line, while the help only has to begin with it.
const std::string usage =
    "Usage: quentaro-unpack (--core FILE | --ipl-rom FILE) [--at BYTES] IMAGE DIR\n";

// Images whose one title has these 16 bytes as its name.
const std::vector<std::pair<std::string, std::string>> named_images = {
    {"empty-name.gba", ""},
    {"line-feed.gba", "two\nlines"},
    {"carriage-return.gba", "0123456789abcde\r"},
    {"leading-space.gba", "\tindented"},
    {"trailing-space.gba", "fifteen bytes  "},
    {"after-nul.gba", std::string("ab\0cd", 5)},
};

// This copies usage, and the table below copies both, so the three must keep their order: objects
// at namespace scope in one file are initialised from top to bottom.
const std::string needs_a_part =
    "Either --core or --ipl-rom is needed: the emulator core or the IPL ROM that the image was "
    "packed with\n" +
    usage;

// Each row gives a label, the arguments and the whole expected message. The paths are those that
// UnpackRefuses::SetUp creates, so a new row may need a new file there; names such as gone.gba and
// no/such/out are left out of it on purpose. The label becomes part of the test's name and must be
// letters, digits or underscores. The folder name of 256 bytes is one longer than the longest that
// NamesUpToTheLongestAFolderCanHave makes.
const std::vector<refusal_case> unpack_refusals = {
    {"NeitherOption", {"cart.gba", "out"}, needs_a_part},
    {"NoArgument", {}, needs_a_part},
    {"NeitherOptionNorFolder", {"cart.gba"}, needs_a_part},
    {"BothOptions", {"--core", "core.bin", "--ipl-rom", "ipl.rom", "cart.gba", "out"}, usage},
    {"CoreTwice", {"--core", "core.bin", "--core", "core.bin", "cart.gba", "out"}, usage},
    {"OptionWithoutFile", {"cart.gba", "out", "--core"}, usage},
    {"NoFolder", {"--core", "core.bin", "cart.gba"}, usage},
    {"ThreePaths", {"--core", "core.bin", "cart.gba", "out", "more"}, usage},
    {"UnknownOption", {"--core", "core.bin", "-x", "cart.gba", "out"}, usage},
    {"AtNotANumber", {"--core", "core.bin", "--at", "4k", "cart.gba", "out"}, usage},
    {"AtTwice", {"--core", "core.bin", "--at", "400", "--at", "400", "cart.gba", "out"}, usage},
    {"MissingImage",
     {"--core", "core.bin", "gone.gba", "out"},
     "Image file 'gone.gba' was not found\n"},
    {"FolderAsImage",
     {"--core", "core.bin", "taken", "out"},
     "Image file 'taken' is not a regular file\n"},
    {"FifoAsImage",
     {"--core", "core.bin", "a fifo", "out"},
     "Image file 'a fifo' is not a regular file\n"},
    {"DeviceAsImage",
     {"--core", "core.bin", "/dev/zero", "out"},
     "Image file '/dev/zero' is not a regular file\n"},
    {"EmptyImage", {"--core", "core.bin", "empty", "out"}, "Image file 'empty' is empty\n"},
    {"NoDirectory",
     {"--core", "core.bin", "random.gba", "out"},
     "No title directory found in 'random.gba'\n"},
    {"NoDirectoryAt",
     {"--core", "core.bin", "--at", "399", "cart.gba", "out"},
     "No title directory at byte 399 of 'cart.gba'\n"},
    {"MissingCore",
     {"--core", "gone.bin", "cart.gba", "out"},
     "Emulator core file 'gone.bin' was not found\n"},
    {"EmptyCore",
     {"--core", "empty", "cart.gba", "out"},
     "Emulator core file 'empty' was not found\n"},
    {"FolderAsCore",
     {"--core", "taken", "cart.gba", "out"},
     "Emulator core file 'taken' was not found\n"},
    {"MissingIplRom",
     {"--ipl-rom", "gone.rom", "cart.gba", "out"},
     "IPL ROM image 'gone.rom' was not found\n"},
    {"EmptyIplRom",
     {"--ipl-rom", "empty", "cart.gba", "out"},
     "IPL ROM image 'empty' was not found\n"},
    {"CoreThatIsNotTheBeginning",
     {"--core", "ipl.rom", "cart.gba", "out"},
     "The image does not begin with the emulator core 'ipl.rom'\n"},
    {"CoreWithALastByteOfItsOwn",
     {"--core", "other.core", "cart.gba", "out"},
     "The image does not begin with the emulator core 'other.core'\n"},
    {"IplRomThatIsNotTheEndOfTheFront",
     {"--ipl-rom", "core.bin", "cart.gba", "out"},
     "The image does not hold the IPL ROM image 'core.bin' just before its directory\n"},
    {"CoreThatIsTheWholeFront",
     {"--core", "front", "cart.gba", "out"},
     "The emulator core 'front' leaves no room for an IPL ROM before the directory\n"},
    {"IplRomThatIsTheWholeFront",
     {"--ipl-rom", "front", "cart.gba", "out"},
     "The IPL ROM image 'front' leaves no room for an emulator core before it\n"},
    {"EmptyName",
     {"--core", "core.bin", "empty-name.gba", "out"},
     "Title 2 \"\" cannot be configured: its name is empty\n"},
    {"LineFeedInTheName",
     {"--core", "core.bin", "line-feed.gba", "out"},
     "Title 2 \"two\\x0Alines\" cannot be configured: its name holds a line feed or carriage "
     "return\n"},
    {"CarriageReturnInTheName",
     {"--ipl-rom", "ipl.rom", "carriage-return.gba", "out"},
     "Title 2 \"0123456789abcde\\x0D\" cannot be configured: its name holds a line feed or "
     "carriage return\n"},
    {"NameBeginningWithWhitespace",
     {"--core", "core.bin", "leading-space.gba", "out"},
     "Title 2 \"\\x09indented\" cannot be configured: its name begins with whitespace\n"},
    {"ShortNameEndingInWhitespace",
     {"--core", "core.bin", "trailing-space.gba", "out"},
     "Title 2 \"fifteen bytes  \" cannot be configured: its name ends with whitespace\n"},
    {"BytesAfterANulInTheName",
     {"--core", "core.bin", "after-nul.gba", "out"},
     "Title 2 \"ab\" cannot be configured: its name holds bytes after a NUL\n"},
    {"SixthKeySlotSet",
     {"--core", "core.bin", "sixth-slot.gba", "out"},
     "Title 1 \"Six\" cannot be configured: its sixth key slot is set\n"},
    {"FolderThatExists", {"--core", "core.bin", "cart.gba", "taken"}, "'taken' already exists\n"},
    {"FolderThatExistsWithASeparator",
     {"--core", "core.bin", "cart.gba", "taken/"},
     "'taken/' already exists\n"},
    {"FileAtTheFoldersName",
     {"--core", "core.bin", "cart.gba", "core.bin"},
     "'core.bin' already exists\n"},
    {"FileAtTheFoldersNameWithASeparator",
     {"--core", "core.bin", "cart.gba", "core.bin/"},
     "'core.bin/' already exists\n"},
    {"LinkToNothingAtTheFoldersNameWithASeparator",
     {"--core", "core.bin", "cart.gba", "dangling//"},
     "'dangling//' already exists\n"},
    {"EmptyFolderName", {"--core", "core.bin", "cart.gba", ""}, usage},
    {"FolderNameLongerThanANameCanBe",
     {"--core", "core.bin", "cart.gba", std::string(256, 'n')},
     "Cannot create the folder '" + std::string(256, 'n') + "'\n"},
    {"FolderInAFolderThatIsNotThere",
     {"--core", "core.bin", "cart.gba", "no/such/out"},
     "Cannot create the folder 'no/such/out'\n"},
    {"FolderInAFile",
     {"--core", "core.bin", "cart.gba", "core.bin/out"},
     "Cannot create the folder 'core.bin/out'\n"},
};

// Every case gets a workspace of its own, filled afresh by SetUp, so what one run does to the
// files cannot reach another. The core and ROM have 300 and 100 bytes, which puts the directory of
// each image built here at byte 400.
class UnpackRefuses : public testing::TestWithParam<refusal_case> {
 protected:
  void SetUp() override {
    ws.write("core.bin", core);
    ws.write("ipl.rom", ipl_rom);
    // Differs from the core only at byte 299, its last, so the refusal shows that the comparison
    // goes all the way to the end.
    ws.write("other.core", flipped(core, core.size() - 1));
    // All 400 bytes before the directory. As a core it matches from the beginning and as a ROM it
    // matches up to the directory, so both cases fail only because nothing is left for the other
    // part.
    ws.write("front", core + ipl_rom);
    ws.write("cart.gba", layout_image(core, ipl_rom, {{"A", {"tape"}, {}}}));
    ws.write("empty", "");
    ws.write("random.gba", pattern(100000, 77));
    for (const auto& [file, name] : named_images) {
      // The good title comes first so that the messages must name title 2. Its neighbour's empty
      // name is only a place to write the stored bytes into.
      std::string image = layout_image(core, ipl_rom, {{"Good", {"x"}, {}}, {"", {"y"}, {}}});
      std::string stored = name;
      stored.resize(16, '\0');
      // The second entry's name starts at 400 + 32. Sixteen bytes replace sixteen, so the tape
      // offsets in the directory stay right.
      ws.write(file, image.replace(400 + 32, 16, stored));
    }
    layout_title six{"Six", {"z"}, {}};
    // Index 5 is the sixth slot, one past those that a configuration line can set.
    six.keys[5] = key(0x10, 6);
    ws.write("sixth-slot.gba", layout_image(core, ipl_rom, {six}));
    fs::create_directory(ws.path("taken"));
    ws.write("taken/kept", "what was here");
    // The link's target is never created, so the link itself is all there is at that name.
    fs::create_directory_symlink("nowhere", ws.path("dangling"));
    // Opening a FIFO to read waits until someone opens it to write, and nobody does here: a tool
    // that opened the image before looking at its kind would hang instead of refusing.
    ASSERT_EQ(mkfifo(ws.path("a fifo").c_str(), 0644), 0);
  }

  workspace ws;
  const std::string core = pattern(300, 1);
  const std::string ipl_rom = pattern(100, 2);
};

TEST_P(UnpackRefuses, WithOneLineAndNothingLeftBehind) {
  // Each of these is known before a byte is written: under a limit of one
  // byte per file, a refusal that came after a write would say so instead.
  // (Wine has no such limit.)
  run_options options;
  if (!testing_windows_tools()) options.file_size_limit = 1;
  expect_refused(ws, GetParam().message, [&] { return unpack_in(ws, GetParam().args, options); });
}

INSTANTIATE_TEST_SUITE_P(Images, UnpackRefuses, testing::ValuesIn(unpack_refusals),
                         refusal_case_name);

// Following the link finds nothing, so a check that follows links would call the name free. The
// link itself must count as taken. The table above covers the same link with separators after it.
TEST(UnpackFolder, LinkAtTheFoldersNameIsTaken) {
  workspace ws;
  ws.write("core.bin", "core");
  ws.write("cart.gba", layout_image("core", "rom", {{"A", {"x"}, {}}}));
  fs::create_directory_symlink("nowhere", ws.path("dangling"));
  expect_refused(ws, "'dangling' already exists\n", [&] {
    return unpack_in(ws, {"--core", "core.bin", "cart.gba", "dangling"});
  });
}

TEST(UnpackFolder, FolderThatCannotBeWrittenIsRemoved) {
  // A file size limit stops the copy of the tape part way.
  workspace ws;
  ws.write("core.bin", "core");
  ws.write("cart.gba", layout_image("core", "rom", {{"A", {pattern(100000, 5)}, {}}}));
  run_options options;
  // The limit lies between the small files and the tape: the core of 4 bytes and the ROM of 3 fit
  // under it, while the tape of 100000 cannot be finished. The folder has been started by then and
  // has to be taken away again.
  options.file_size_limit = 50000;
  expect_refused(ws, "Cannot write the folder 'out'\n", [&] {
    return unpack_in(ws, {"--core", "core.bin", "cart.gba", "out"}, options);
  });
}

// An image whose last tape is itself an image packed with the same IPL ROM:
// the search takes the inner directory, which --ipl-rom cannot tell from the
// real one, and --at names the real one.
TEST(UnpackFolder, LastTapeThatIsAnImageWithTheSameIplRom) {
  workspace ws;
  const std::string ipl_rom = pattern(100, 2);
  // The inner image ends where the outer one does, because its tape is the last. Its directory is
  // at byte 300 of itself, with the same 100 bytes of ROM just before it.
  const std::string inner = layout_image(pattern(200, 9), ipl_rom, {{"Inner", {"tape"}, {}}});
  ws.write("cart.gba",
           layout_image(pattern(300, 1), ipl_rom, {{"First", {"a"}, {}}, {"Last", {inner}, {}}}));
  ws.write("ipl.rom", ipl_rom);
  // Collects only the TITLE lines of a configuration, enough to tell which of the two directories
  // was read.
  const auto titles = [&](const std::string& dir) {
    std::string lines;
    std::ifstream in(ws.path(dir + "/QUENTARO.CFG"));
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("TITLE: ", 0) == 0) lines += line + "\n";
    }
    return lines;
  };
  // In the outer image the inner one starts at 400 + 96 + 1 = 497, so the directory found is at
  // 797. The ROM matches there, and the run succeeds with the inner title.
  ASSERT_EQ(unpack_in(ws, {"--ipl-rom", "ipl.rom", "cart.gba", "searched"}).status, 0);
  EXPECT_EQ(titles("searched"), "TITLE:   Inner\n");
  // Byte 400 is the outer directory, after 300 bytes of core and 100 of ROM. From there the whole
  // inner image is simply the second title's tape.
  ASSERT_EQ(unpack_in(ws, {"--ipl-rom", "ipl.rom", "--at", "400", "cart.gba", "at"}).status, 0);
  EXPECT_EQ(titles("at"), "TITLE:   First\nTITLE:   Last\n");
}

// Folder names up to the longest a folder can have, some of which leave no
// room for the temporary name's suffix, one cut in the middle of a UTF-8
// character: each is made whole, and nothing else is left.
TEST(UnpackFolder, NamesUpToTheLongestAFolderCanHave) {
  std::string kana;
  while (kana.size() < 255) kana += "\xE3\x81\x82";  // 85 characters of 3 bytes
  // The leading "x" moves every 3-byte character along by one: they start at bytes 1, 4, 7 instead
  // of 0, 3, 6. A cut at the same byte therefore falls at a different place within a character
  // than in the name without it.
  for (const std::string& name :
       {std::string(242, 'd'), std::string(243, 'd'), std::string(250, 'd'), std::string(255, 'd'),
        "x" + kana.substr(0, 252), kana}) {
    SCOPED_TRACE(name.size());
    // A new workspace for each name, so the listing below can only hold what this run left.
    workspace ws;
    const std::string image = layout_image("core", "rom", {{"A", {"x"}, {}}});
    ws.write("cart.gba", image);
    ws.write("core.bin", "core");
    const run_result run = unpack_in(ws, {"--core", "core.bin", "cart.gba", name});
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(ws.entries(), (std::vector<std::string>{"cart.gba", "core.bin", name}));
    EXPECT_EQ(entries_of(ws.path(name)),
              (std::vector<std::string>{"QUENTARO.CFG", "core.bin", "ipl.rom", "title01.tape"}));
  }
}

bool temporary_folder_holds_tape(const workspace& ws) {
  for (const std::string& name : ws.entries()) {
    std::error_code error;
    if (name.find(".tmp") != std::string::npos &&
        fs::file_size(ws.path(name + "/title01.tape"), error) > std::uint64_t{1} << 20) {
      return true;
    }
  }
  return false;
}

struct interrupted_unpack {
  bool was_copying = false;  // the signal came while the tape was being copied
  // The workspace's entries once the inputs are written and before the tool starts. An interrupted
  // run must bring the listing back to exactly this.
  std::vector<std::string> before;
  run_result run;
};

// Unpacks an image of one title of 1.5 GiB of zeros (the image is sparse,
// its copy is not), and sends the signal once the copy is under way.
interrupted_unpack interrupt_unpack(const workspace& ws, int signal_number,
                                    const std::vector<int>& ignored = {}) {
  // 3 * 2^29 is 1610612736 bytes. With the 64 bytes of directory added it still fits the 32-bit
  // offset of the end entry.
  const std::uint64_t tape = std::uint64_t{3} << 29;
  const std::string front = "core" + std::string(96, 'r');
  // The directory is put together by hand because only the first 164 bytes are ever held in
  // memory: 100 of front, one entry and the end entry. The tape is then added by lengthening the
  // file.
  std::string image = front + std::string("Big", 3) + std::string(13, '\0') + le32(64);
  for (int slot = 0; slot < 6; ++slot) image += std::string("\x00\xF0", 2);
  image +=
      std::string(16, '\0') + le32(static_cast<std::uint32_t>(64 + tape)) + std::string(12, '\0');
  ws.write("cart.gba", image);
  // Growing a file with resize_file fills it with zeros, which become the tape. The length has to
  // be 100 + 64 + the tape exactly, because the end entry points there.
  fs::resize_file(ws.path("cart.gba"), front.size() + 64 + tape);
  ws.write("core.bin", "core");

  interrupted_unpack result;
  // Taken after both inputs are written, as they belong to what must remain.
  result.before = ws.entries();
  run_options options;
  options.cwd = ws.dir();
  options.ignored_signals = ignored;
  tool_process process(unpack_program, {"--core", "core.bin", "cart.gba", "out"}, options);
  // A steady clock keeps the limit at 20 seconds even if the system time is changed. If the wait
  // runs out, no signal is sent and was_copying stays false, so callers have to assert it before
  // they judge the run.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!result.was_copying && std::chrono::steady_clock::now() < deadline) {
    result.was_copying = temporary_folder_holds_tape(ws);
  }
  if (result.was_copying) process.send_signal(signal_number);
  result.run = process.finish();
  return result;
}

// The removal after every step of the folder is tested through the seam
// (UnpackFolderInterrupted), and each signal's handling with the packer's
// run (PackInterrupted), which shares it; this is the one whole run.
TEST(UnpackInterrupted, RemovesItsTemporaryFolderAndEndsByTheSignal) {
  workspace ws;
  const interrupted_unpack unpack = interrupt_unpack(ws, SIGTERM);
  ASSERT_TRUE(unpack.was_copying);
  // A tool ended by a signal is reported as 128 plus its number, as shells do; SIGTERM is 15, so
  // this is 143. An ordinary exit after cleaning up would not give that.
  EXPECT_EQ(unpack.run.status, 128 + SIGTERM);
  EXPECT_EQ(unpack.run.err, "");
  EXPECT_EQ(ws.entries(), unpack.before);
}

// Whether two files hold the same bytes, read a piece at a time.
bool same_bytes(const std::string& a, const std::string& b) {
  std::ifstream in_a(a, std::ios::binary), in_b(b, std::ios::binary);
  std::vector<char> piece_a(1 << 20), piece_b(1 << 20);
  while (in_a && in_b) {
    in_a.read(piece_a.data(), static_cast<std::streamsize>(piece_a.size()));
    in_b.read(piece_b.data(), static_cast<std::streamsize>(piece_b.size()));
    // The counts are compared first: they tell a shorter file from a longer one, and they keep the
    // comparison to the bytes just read, as the rest of a buffer may still hold those of the step
    // before.
    if (in_a.gcount() != in_b.gcount() ||
        !std::equal(piece_a.begin(), piece_a.begin() + in_a.gcount(), piece_b.begin())) {
      return false;
    }
  }
  // Both must have stopped at their end. A file that could not be opened never reaches it, so two
  // missing files do not count as equal.
  return in_a.eof() && in_b.eof();
}

// A signal that the caller ignores, as nohup leaves SIGHUP, stays ignored:
// sent during the copy, it neither stops the run nor spoils the folder,
// which packs the image again. Every signal is tried so with the packer.
TEST(UnpackInterrupted, SignalIgnoredFromTheStartChangesNothing) {
  workspace ws;
  // The signal is both ignored from the start and sent, so a tool that installed its own handler
  // without looking at what it inherited would stop here.
  const interrupted_unpack unpack = interrupt_unpack(ws, SIGHUP, {SIGHUP});
  ASSERT_TRUE(unpack.was_copying);
  EXPECT_EQ(unpack.run.err, "");
  ASSERT_EQ(unpack.run.status, 0);
  // The finished folder is there under its own name, with no temporary one beside it.
  EXPECT_EQ(ws.entries(), (std::vector<std::string>{"cart.gba", "core.bin", "out"}));
  run_options in_folder;
  in_folder.cwd = ws.path("out");
  const run_result packed = run_tool(pack_program, {}, in_folder);
  ASSERT_EQ(packed.status, 0) << packed.err;
  // Compared piece by piece, since both images hold the tape of 1.5 GiB.
  EXPECT_TRUE(same_bytes(ws.path("out/QUENTARO.GBA"), ws.path("cart.gba")));
}

TEST(UnpackWindows, CtrlCRemovesTheTemporaryFolder) {
  // The skip returns from the test at once, so nothing below runs for the other tools.
  if (!testing_windows_tools()) GTEST_SKIP() << "for the Windows tools";
  // Wine turns SIGINT into the console's Ctrl-C event.
  workspace ws;
  const interrupted_unpack unpack = interrupt_unpack(ws, SIGINT);
  ASSERT_TRUE(unpack.was_copying);
  EXPECT_EQ(unpack.run.status, 0x3A);  // STATUS_CONTROL_C_EXIT, 0xC000013A, as a POSIX status
  EXPECT_EQ(unpack.run.err, "");
  EXPECT_EQ(ws.entries(), unpack.before);
}

// Names beyond ASCII go through every place a path is used: the arguments, the files opened, the
// folder made, the comment in the configuration and, at the end, an error message.
TEST(UnpackRoundTrip, Utf8NamesForTheImageTheCoreAndTheFolder) {
  workspace ws;
  const std::string image = layout_image("core", "rom", {{"スター", {"tape"}, {}}});
  ws.write("カートリッジ.gba", image);
  ws.write("コア.bin", "core");
  const run_result unpacked = unpack_in(ws, {"--core", "コア.bin", "カートリッジ.gba", "展開"});
  EXPECT_EQ(unpacked.err, "");
  ASSERT_EQ(unpacked.status, 0);
  // The name is written as it is, not as escapes, since only the bytes of control characters need
  // them in the comment.
  EXPECT_EQ(ws.read("展開/QUENTARO.CFG").rfind("# Unpacked from 'カートリッジ.gba'\n", 0), 0u);
  run_options in_folder;
  in_folder.cwd = ws.path("展開");
  ASSERT_EQ(run_tool(pack_program, {}, in_folder).status, 0);
  EXPECT_TRUE(ws.read("展開/QUENTARO.GBA") == image);
  expect_refused(ws, "IPL ROM image '無い.rom' was not found\n", [&] {
    return unpack_in(ws, {"--ipl-rom", "無い.rom", "カートリッジ.gba", "他"});
  });
}

TEST(UnpackHelp, PrintsUsageAndSucceeds) {
  workspace ws;
  for (const char* flag : {"-h", "--help"}) {
    const run_result run = unpack_in(ws, {flag});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Only the beginning is fixed, so the text after the usage line can change without touching
    // this test.
    EXPECT_EQ(run.out.rfind(usage, 0), 0u) << run.out;
  }
  // Windows' own switch there, and a path anywhere else.
  const run_result run = unpack_in(ws, {"/?"});
  const bool windows = testing_windows_tools();
  EXPECT_EQ(run.out, windows ? unpack_in(ws, {"-h"}).out : "");
  EXPECT_EQ(run.err, windows ? "" : needs_a_part);
  EXPECT_EQ(run.status, windows ? 0 : 255);
  // Neither asking for help nor the refused path may create anything.
  EXPECT_EQ(ws.entries(), std::vector<std::string>{});
}

TEST(UnpackHelp, HelpOrVersionThatCannotBeWrittenIsSaid) {
  workspace ws;
  run_options options;
  options.cwd = ws.dir();
  // Each write to this Linux device fails as if the disk were full. The tool can only report that
  // if it checks its output up to the last flush; otherwise it would end with status 0 and no help
  // shown.
  options.stdout_path = "/dev/full";
  for (const char* flag : {"--help", "--version"}) {
    const run_result run = run_tool(unpack_program, {flag}, options);
    EXPECT_EQ(run.err, "Cannot write to standard output\n") << flag;
    EXPECT_EQ(run.status, 255) << flag;
  }
}

TEST(UnpackVersion, IsTheProjectVersionAsItsManualPageCarriesIt) {
  workspace ws;
  const run_result run = unpack_in(ws, {"--version"});
  // The version is a macro holding a string literal, which the compiler joins to its neighbours.
  // It cannot be replaced by a variable here.
  EXPECT_EQ(run.out, "quentaro-unpack " QUENTARO_VERSION "\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  std::ifstream in(QUENTARO_SOURCE_DIR "/man/quentaro-unpack.1");
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The manual page must carry the version of both tools in double quotes, so raising the
  // project's version without changing the page fails here.
  EXPECT_NE(text.find("\"quentaro-pack " QUENTARO_VERSION "\""), std::string::npos);
  EXPECT_NE(text.find("\"quentaro-unpack " QUENTARO_VERSION "\""), std::string::npos);
}

}  // namespace
