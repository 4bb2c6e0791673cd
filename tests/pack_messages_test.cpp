// Every way a configuration is refused: the one message, byte for byte, the
// status 255, nothing on standard output and no file left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/tool_paths.h"

namespace {

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores; the message is the whole of the expected error
// output.
struct refusal {
  const char* name;
  // A std::string rather than a C string, since some rows hold NUL bytes. Those rows pass their
  // length explicitly.
  std::string config;
  std::string message;
};

std::string titles_with_tapes(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "TITLE: T" + std::to_string(i) + "\nTAPEIMG: t3\n";
  return text;
}

std::string repeated(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

const std::vector<refusal> refusals = {
    // End of file
    {"EmptyConfiguration", "", "0: No title was specified\n"},
    {"OnlyCommentsAndBlanks", "# one\n\n   \t\n  # indented\n", "4: No title was specified\n"},
    {"LastTitleWithoutTapeCountsAllLines", core_and_ipl_rom + "TITLE: A\nTAPEIMG: t1\nTITLE: B\n",
     "5: No tape image file was specified\n"},
    {"LastTitleWithoutTapeThenComments", core_and_ipl_rom + "TITLE: A\n#\n\n",
     "5: No tape image file was specified\n"},
    {"NoCoreLineAndNoDefaultCore", "IPLROM: ipl.rom\nTITLE: A\nTAPEIMG: t1\n",
     "Emulator core file 'QUENTARO.BIN' was not found\n"},
    {"NeitherCoreNorRomReportsOnlyTheCore", "TITLE: A\nTAPEIMG: t1\n",
     "Emulator core file 'QUENTARO.BIN' was not found\n"},
    {"NeitherTitleNorCoreReportsOnlyTheTitle", "IPLROM: ipl.rom\n", "1: No title was specified\n"},
    {"NoIplRom", "CORE: core.bin\nTITLE: A\nTAPEIMG: t1\n", "No IPL ROM image was specified\n"},
    // Parameter missing
    {"TitleColonNothing", core_and_ipl_rom + "TITLE:\n", "3: Parameter missing\n"},
    {"TitleWithoutColon", core_and_ipl_rom + "TITLE Demo\n", "3: Parameter missing\n"},
    {"CoreWithoutColon", "CORE core.bin\n", "1: Parameter missing\n"},
    {"IplRomOnlyWhitespaceAfterColon", "IPLROM:  \t \r\n", "1: Parameter missing\n"},
    {"LongerWordTakenAsCore", "COREFILE: core.bin\n", "1: Parameter missing\n"},
    {"TapeWithoutValue", core_and_ipl_rom + "TITLE: A\nTAPEIMG:\n", "4: Parameter missing\n"},
    {"OtherTextBeforeColon", core_and_ipl_rom + "TITLE: A\nTAPEIMG x: t1\n",
     "4: Parameter missing\n"},
    // Cannot find
    {"CoreMissing", "CORE: nothing\n", "1: Cannot find 'nothing'\n"},
    {"CoreEmpty", "CORE: empty\n", "1: Cannot find 'empty'\n"},
    {"IplRomMissing", "IPLROM: no.rom\n", "1: Cannot find 'no.rom'\n"},
    {"TapeEmpty", core_and_ipl_rom + "TITLE: A\nTAPEIMG: empty\n", "4: Cannot find 'empty'\n"},
    {"TapeIsDirectory", core_and_ipl_rom + "TITLE: A\nTAPEIMG: adir\n", "4: Cannot find 'adir'\n"},
    {"TapeIsFifo", core_and_ipl_rom + "TITLE: A\nTAPEIMG: afifo\n", "4: Cannot find 'afifo'\n"},
    {"TapeIsDevice", core_and_ipl_rom + "TITLE: A\nTAPEIMG: /dev/zero\n",
     "4: Cannot find '/dev/zero'\n"},
    {"TapeIsDanglingLink", core_and_ipl_rom + "TITLE: A\nTAPEIMG: dangling\n",
     "4: Cannot find 'dangling'\n"},
    {"TapeIsLinkToDirectory", core_and_ipl_rom + "TITLE: A\nTAPEIMG: dirlink\n",
     "4: Cannot find 'dirlink'\n"},
    {"ValueKeepsInnerSpacesLosesOuterOnes",
     core_and_ipl_rom + "TITLE: A\nTAPEIMG: \t no such  file \t\r\n",
     "4: Cannot find 'no such  file'\n"},
    {"HashInValueIsNoComment", "CORE: core.bin # the core\n",
     "1: Cannot find 'core.bin # the core'\n"},
    // Titles
    {"SeventeenthTitle", core_and_ipl_rom + titles_with_tapes(16) + "TITLE: One too many\n",
     "Too many titles\n"},
    {"SeventeenthTitleWithoutValue", core_and_ipl_rom + titles_with_tapes(16) + "TITLE\n",
     "Too many titles\n"},
    {"SeventeenthTitleAfterTapelessSixteenth",
     core_and_ipl_rom + titles_with_tapes(15) + "TITLE: Sixteen\nTITLE: Seventeen\n",
     "34: No tape image file was specified\n"},
    {"TitleAfterTapelessTitle", core_and_ipl_rom + "TITLE: A\nTITLE: B\nTAPEIMG: t1\n",
     "4: No tape image file was specified\n"},
    {"TapeBeforeTitle", core_and_ipl_rom + "TAPEIMG: t1\n",
     "3: 'TITLE' identifier should appear first\n"},
    {"LongerTapeWordBeforeTitle", "TAPEIMGS: x\n", "1: 'TITLE' identifier should appear first\n"},
    {"TapeWithoutValueBeforeTitle", "TAPEIMG\n", "1: 'TITLE' identifier should appear first\n"},
    // Tapes per title and tape data
    {"SeventeenthTape", core_and_ipl_rom + "TITLE: A\n" + repeated("TAPEIMG: t3\n", 17),
     "20: Too many tape image files\n"},
    {"SeventeenthTapeWithoutValue",
     core_and_ipl_rom + "TITLE: A\n" + repeated("TAPEIMG: t3\n", 16) + "TAPEIMG\n",
     "20: Too many tape image files\n"},
    {"SeventeenthTapeMissing",
     core_and_ipl_rom + "TITLE: A\n" + repeated("TAPEIMG: t3\n", 16) + "TAPEIMG: nothing\n",
     "20: Too many tape image files\n"},
    // Illegal identifiers
    {"UnknownWord", "FOO: bar\n", "1: Illegal identifier\n"},
    {"IndentedKeyword", " CORE: core.bin\n", "1: Illegal identifier\n"},
    // A UTF-8 byte order mark is read as none: what follows it is the line.
    {"IndentedAfterByteOrderMark",
     "\xEF\xBB\xBF"
     " CORE: core.bin\n",
     "1: Illegal identifier\n"},
    {"ByteOrderMarkNotAtTheStart",
     core_and_ipl_rom + "\xEF\xBB\xBF"
                        "TITLE: A\n",
     "3: Illegal identifier\n"},
    {"Utf16",
     std::string("\xFF\xFE"
                 "C\0O\0R\0E\0:\0",
                 12),
     "1: Illegal identifier\n"},
    {"ColonAlone", core_and_ipl_rom + ": t1\n", "3: Illegal identifier\n"},
    // Line reads of at most 255 bytes
    {"Comment254AndLineFeedIsOneLine", "#" + std::string(253, 'x') + "\nFOO\n",
     "2: Illegal identifier\n"},
    {"Comment255AndLineFeedIsTwoLines", "#" + std::string(254, 'x') + "\nFOO\n",
     "3: Illegal identifier\n"},
    {"Comment254AndCrLfIsTwoLines", "#" + std::string(253, 'x') + "\r\nFOO\n",
     "3: Illegal identifier\n"},
    {"RestOfALongLineIsALineOfItsOwn", "#" + std::string(254, 'x') + "yyy\n",
     "2: Illegal identifier\n"},
    {"RestOfALongLineCanBeAKeyword", "#" + std::string(254, 'x') + "CORE: nothing\n",
     "2: Cannot find 'nothing'\n"},
    {"TextAfterNulIsIgnored", std::string("CORE: nothing\0core.bin\n", 23),
     "1: Cannot find 'nothing'\n"},
    {"LineStartingWithNulIsBlank", std::string("\0FOO\nXYZ\n", 9), "2: Illegal identifier\n"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of refusal.
// Without it a failing case would print the struct as raw bytes instead of its name.
void PrintTo(const refusal& r, std::ostream* out) { *out << r.name; }

// Stacks the standard inputs on GoogleTest's parameterized base, so the body has both ws and
// GetParam().
class PackRefuses : public with_inputs<testing::TestWithParam<refusal>> {};

TEST_P(PackRefuses, WithItsMessageAndNoFileLeftBehind) {
  // Every case gets all four of these, though only a few rows name them, which keeps the table
  // free of setup code.
  std::filesystem::create_directory(ws.path("adir"));
  // The result is asserted because a FIFO that was never made would go unnoticed: its row expects
  // the same "Cannot find" as a name that does not exist. Opening a FIFO to read normally waits
  // for a writer, so the packer has to refuse it without hanging.
  ASSERT_EQ(mkfifo(ws.path("afifo").c_str(), 0644), 0);
  std::filesystem::create_symlink("no-such-target", ws.path("dangling"));
  // Following this link ends at a directory, while the one above ends at nothing; both must give
  // the message of a missing file.
  std::filesystem::create_directory_symlink("adir", ws.path("dirlink"));
  expect_pack_refuses(ws, GetParam().config, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Configurations, PackRefuses, testing::ValuesIn(refusals),
                         [](const testing::TestParamInfo<refusal>& info) {
                           return std::string(info.param.name);
                         });

TEST(PackConfigFile, MissingDefaultIsNamed) {
  workspace ws;
  // The run is handed over as a lambda, so the helper itself starts it and can look at the
  // workspace on both sides of it.
  expect_refused(ws, "Config file 'QUENTARO.CFG' was not found\n", [&] { return pack_in(ws); });
  // Nothing was there before, so any entry now would be an image or temporary file created before
  // the configuration was opened.
  EXPECT_TRUE(ws.entries().empty());
}

TEST(PackConfigFile, MissingArgumentIsNamedAsWritten) {
  workspace ws;
  // The path must come back exactly as typed, not shortened to my.cfg.
  expect_refused(ws, "Config file './cfg/../my.cfg' was not found\n",
                 [&] { return pack_in(ws, {"./cfg/../my.cfg"}); });
}

TEST(PackConfigFile, UnreadableConfigurationIsNotTakenForAnEmptyOne) {
  workspace ws;
  // On Linux a directory can be opened for reading and only the read itself fails. A packer that
  // took the failed read for the end of the file would report "0: No title was specified" instead.
  std::filesystem::create_directory(ws.path("conf.d"));
  expect_refused(ws, "Cannot read 'conf.d'\n", [&] { return pack_in(ws, {"conf.d"}); });
}

TEST(PackConfigFile, RefusalLeavesAnExistingImageAsItWas) {
  workspace ws;
  // These tests use no fixture, so the inputs have to be written by hand; otherwise every case
  // would already fail at its CORE or IPLROM line.
  standard_inputs().write_to(ws);
  ws.write("QUENTARO.GBA", "the image of last month");
  const struct {
    std::string config;
    std::string message;
  } cases[] = {
      {core_and_ipl_rom + "TITLE: A\nTAPEIMG: missing\n", "4: Cannot find 'missing'\n"},
      {core_and_ipl_rom + "TITLE: A\nTAPEIMG: t1\nA: ESC\n", "5: Unknown key identifier: 'ESC'\n"},
      {"IPLROM: ipl.rom\nTITLE: A\nTAPEIMG: t1\n",
       "Emulator core file 'QUENTARO.BIN' was not found\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    // All cases share one workspace, so each starts from the image that the one before had to
    // leave alone.
    expect_pack_refuses(ws, c.config, c.message);
    EXPECT_EQ(ws.read("QUENTARO.GBA"), "the image of last month");
  }
}

TEST(PackConfigFile, ZeroByteDefaultCoreCountsAsMissing) {
  workspace ws;
  standard_inputs().write_to(ws);
  // The configuration has no CORE line, so the packer falls back on this file. Being empty, it
  // counts as absent, and the message has no line number because no line names it; an empty file
  // named on a CORE line gives "1: Cannot find" instead.
  ws.write("QUENTARO.BIN", "");
  expect_pack_refuses(ws, "IPLROM: ipl.rom\nTITLE: A\nTAPEIMG: t1\n",
                      "Emulator core file 'QUENTARO.BIN' was not found\n");
}

}  // namespace
