// The tools' options, read from their one table, and the lister's and the
// unpacker's runs in this process: their help, byte for byte, what each says
// of a command line, and their end from a console and alone on one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list/list_run.h"
#include "support/in_process.h"
#include "support/layout_image.h"
#include "support/workspace.h"
#include "tool/tool_options.h"
#include "unpack/unpack_run.h"

namespace {

// One command line and what reading it must give. The fields after asked have defaults because
// they are compared only when asked is run; a row for help, version or wrong leaves them out, and
// a value put there would go unchecked.
struct read_case {
  tool_id tool;
  std::vector<std::string> args;
  command_asked asked;
  tool_option part = tool_option::none;
  std::string part_path = "";
  // Kept as text so that null can mean that --at was not given, which differs from "0": the row
  // with --at 0 expects has_position to be true and the position 0.
  const char* position = nullptr;  // as --at gives it, when it does
  std::vector<std::string> paths = {};
};

TEST(ToolOptions, EachCommandLineIsReadByTheTable) {
  using enum command_asked;
  const tool_id list = tool_id::list;
  const tool_id unpack = tool_id::unpack;
  // Some rows fix less obvious rules. A lone "-" and an empty word count as paths, and the word
  // after --ipl-rom is its value even when it starts with a dash, as "-rom" does. The position
  // 12345678901234567890 is refused although it is below 18446744073709551615, the largest
  // unsigned 64-bit number, so the limit is not simply what that type can hold.
  const std::vector<read_case> cases = {
      {list, {}, run},
      {list, {"cart.gba"}, run, tool_option::none, "", nullptr, {"cart.gba"}},
      {list, {"--at", "4096", "cart.gba"}, run, tool_option::none, "", "4096", {"cart.gba"}},
      {list, {"cart.gba", "--at", "0"}, run, tool_option::none, "", "0", {"cart.gba"}},
      {list, {"-"}, run, tool_option::none, "", nullptr, {"-"}},
      {list, {""}, run, tool_option::none, "", nullptr, {""}},
      // Help or version at the first of them, whatever follows.
      {list, {"-h", "-x"}, help},
      {list, {"cart.gba", "--help", "--version"}, help},
      {list, {"--version", "--help"}, version},
      // Anything wrong before them is said first.
      {list, {"-x", "--help"}, wrong},
      {list, {"--at", "x", "--help"}, wrong},
      {list, {"--at"}, wrong},
      {list, {"--at", "12x"}, wrong},
      {list, {"--at", "-1"}, wrong},
      {list, {"--at", "12345678901234567890"}, wrong},
      {list, {"--at", "1", "--at", "1"}, wrong},
      {list, {"--help=1"}, wrong},
      {list, {"a.gba", "b.gba"}, wrong},
      // The unpacker's options are not the lister's.
      {list, {"--core", "core.bin"}, wrong},
      {unpack,
       {"--core", "core.bin", "cart.gba", "out"},
       run,
       tool_option::core,
       "core.bin",
       nullptr,
       {"cart.gba", "out"}},
      {unpack,
       {"cart.gba", "--ipl-rom", "-rom", "out", "--at", "9"},
       run,
       tool_option::ipl_rom,
       "-rom",
       "9",
       {"cart.gba", "out"}},
      {unpack, {"cart.gba"}, run, tool_option::none, "", nullptr, {"cart.gba"}},
      {unpack, {"--core", "c", "--ipl-rom", "r", "i", "d"}, wrong},
      {unpack, {"--core", "c", "--core", "c", "i", "d"}, wrong},
      {unpack, {"i", "d", "--core"}, wrong},
      {unpack, {"a", "b", "c"}, wrong},
      {unpack, {"--core", "c", "--version"}, version},
  };
  for (const read_case& c : cases) {
    std::vector<std::string> words = {"tool"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    // The pointers lead into the strings of words, so words must be complete before this loop and
    // must not grow after it: a reallocation would leave them dangling. Unlike main's argv, this
    // one has no null pointer at its end; only the count passed below bounds it, 3 for "tool",
    // "--at", "0".
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    SCOPED_TRACE(testing::PrintToString(c.args));
    // The last argument is the most paths the tool takes, not the number it needs. Two paths are
    // wrong for the lister and three for the unpacker, but the unpacker's single "cart.gba" still
    // reads as run; it is the run itself that answers a missing DIR with the usage.
    const command_line line = read_command_line(c.tool, static_cast<int>(argv.size()), argv.data(),
                                                c.tool == unpack ? 2 : 1);
    EXPECT_EQ(line.asked, c.asked);
    if (c.asked != run) continue;
    EXPECT_EQ(line.part, c.part);
    EXPECT_EQ(line.part_path, c.part_path);
    EXPECT_EQ(line.has_position, c.position != nullptr);
    if (c.position != nullptr) {
      EXPECT_EQ(std::to_string(line.position), c.position);
    }
    EXPECT_EQ(std::vector<std::string>(line.paths, line.paths + line.path_count), c.paths);
  }
}

// An option that another tool has must come back as none, just like an unknown word, so that a
// tool refuses it instead of quietly accepting it. Spelling is matched with its case: "--Help" is
// no option.
TEST(ToolOptions, EachToolTakesItsOwn) {
  EXPECT_EQ(option_spelled(tool_id::pack, "--help"), tool_option::help);
  EXPECT_EQ(option_spelled(tool_id::pack, "-h"), tool_option::help);
  EXPECT_EQ(option_spelled(tool_id::pack, "--version"), tool_option::version);
  EXPECT_EQ(option_spelled(tool_id::pack, "--at"), tool_option::none);
  EXPECT_EQ(option_spelled(tool_id::list, "--at"), tool_option::at);
  EXPECT_EQ(option_spelled(tool_id::list, "--ipl-rom"), tool_option::none);
  EXPECT_EQ(option_spelled(tool_id::unpack, "--ipl-rom"), tool_option::ipl_rom);
  // Windows' own switch, there alone.
  EXPECT_EQ(option_spelled(tool_id::unpack, "/?"), tool_option::none);
  EXPECT_EQ(option_spelled(tool_id::unpack, "--Help"), tool_option::none);
}

// The help is written out here rather than taken from the tool, so that a change to the tool's
// text fails until it is made here too. Its first line is also list_usage below, which has to
// change with it; the same holds for unpack_help and unpack_usage.
const std::string list_help =
    "Usage: quentaro-list [--at BYTES] [IMAGE]\n"
    "Lists the titles of a cartridge image packed by quentaro-pack: each title's\n"
    "name, how many bytes of tape data it has and where they begin (counted from\n"
    "the directory), and which key each button stands for.\n"
    "\n"
    "  IMAGE       the image; QUENTARO.GBA by default\n"
    "  --at BYTES  the directory begins at this byte of the image, instead of\n"
    "              where the search finds it\n"
    "  -h, --help  this text (/? too, on Windows)\n"
    "  --version   the version of quentaro-list\n";

const std::string unpack_help =
    "Usage: quentaro-unpack (--core FILE | --ipl-rom FILE) [--at BYTES] IMAGE DIR\n"
    "Makes the new folder DIR from a cartridge image packed by quentaro-pack:\n"
    "QUENTARO.CFG, the emulator core, the IPL ROM and one tape per title, such\n"
    "that quentaro-pack run in DIR packs the same image again.\n"
    "\n"
    "  --core FILE     the emulator core the image begins with; the rest of the\n"
    "                  part before the directory is the IPL ROM\n"
    "  --ipl-rom FILE  the IPL ROM that ends the part before the directory; the\n"
    "                  rest is the emulator core\n"
    "  --at BYTES      the directory begins at this byte of the image, instead of\n"
    "                  where the search finds it\n"
    "  -h, --help      this text (/? too, on Windows)\n"
    "  --version       the version of quentaro-unpack\n";

// The same text stands in support/terminal.h, and the two must change together.
const std::string enter_prompt = "Press Enter to close this window.\n";
const std::string list_usage = "Usage: quentaro-list [--at BYTES] [IMAGE]\n";
const std::string unpack_usage =
    "Usage: quentaro-unpack (--core FILE | --ipl-rom FILE) [--at BYTES] IMAGE DIR\n";

// One run and all that it must show. With alone set, the prompt to press Enter is expected at the
// end of out, even when the message itself goes to err. A refusal's status is -1 here, since the
// tool runs in this process; tests that start it as a child see 255, the low byte of it.
struct run_case {
  std::vector<std::string> args;
  bool alone;
  std::string out;
  std::string err;
  int status;
};

// A workspace with cart.gba, one title "A" of 100 bytes after a core of 300
// and an IPL ROM of 100, and that core.
class ToolRun : public testing::Test {
 protected:
  void SetUp() override {
    ws.write("core.bin", core);
    // The sizes give the numbers that the lister's test expects. The core and the IPL ROM take 300
    // + 100 bytes, so the directory begins at 400; it takes 64, so the tape begins 64 bytes after
    // the directory's start, and its 100 bytes end the image at 564.
    ws.write("cart.gba", layout_image(core, pattern(100, 2), {{"A", {pattern(100, 3)}, {}}}));
  }

  // Runs the cases in order in one workspace, so a later case sees the files that an earlier one
  // made. The checks do not stop at a failure, and the trace adds "alone" because the same
  // arguments can appear both with and without it.
  void expect_runs(tool_run run, const char* tool, const std::vector<run_case>& cases) {
    for (const run_case& c : cases) {
      SCOPED_TRACE(testing::PrintToString(c.args) + (c.alone ? " alone" : ""));
      const run_result result = run_in_process(run, tool, ws.dir(), c.alone, c.args);
      EXPECT_EQ(result.out, c.out);
      EXPECT_EQ(result.err, c.err);
      EXPECT_EQ(result.status, c.status);
    }
  }

  // SetUp writes these bytes both to core.bin and at the head of cart.gba, which is what lets
  // --core core.bin match the image.
  const std::string core = pattern(300, 1);
  workspace ws;
};

// Searching and --at 400 must give the same listing, while one byte further, at 401, there is no
// directory. The run without arguments looks for QUENTARO.GBA, which SetUp does not write, and so
// shows the default name in its message.
TEST_F(ToolRun, TheListerSaysWhatItIsAskedOnTheStreamsItIsGiven) {
  const std::string listing =
      "cart.gba: 1 title, directory at byte 400, 100 bytes of tape data, image 564 bytes\n"
      "1 \"A\" 100 bytes at 64\n";
  const std::string version = "quentaro-list " QUENTARO_VERSION "\n";
  expect_runs(run_list, "quentaro-list",
              {
                  {{"cart.gba"}, false, listing, "", 0},
                  {{"--at", "400", "cart.gba"}, false, listing, "", 0},
                  {{"cart.gba"}, true, listing + enter_prompt, "", 0},
                  {{"-h"}, false, list_help, "", 0},
                  {{"--help"}, true, list_help + enter_prompt, "", 0},
                  {{"--version"}, false, version, "", 0},
                  {{"--at", "401", "cart.gba"},
                   false,
                   "",
                   "No title directory at byte 401 of 'cart.gba'\n",
                   -1},
                  {{}, false, "", "Image file 'QUENTARO.GBA' was not found\n", -1},
                  {{"/?"}, false, "", "Image file '/?' was not found\n", -1},
                  {{"-x"}, true, enter_prompt, list_usage, -1},
              });
}

TEST_F(ToolRun, TheUnpackerSaysWhatItIsAskedAndWhatItDidAlone) {
  const std::string version = "quentaro-unpack " QUENTARO_VERSION "\n";
  // Expected when neither part is named, which is found before a missing DIR: "/?" is taken as a
  // lone path and gets this text, while --core with only an image gets the bare usage.
  const std::string needs_a_part =
      "Either --core or --ipl-rom is needed: the emulator core or the IPL ROM that the image "
      "was packed with\n" +
      unpack_usage;
  // The order matters: the first case makes "out", and the fourth is refused because it is there.
  // A successful run says nothing unless it is alone, when it reports the folder it made.
  expect_runs(run_unpack, "quentaro-unpack",
              {
                  {{"--core", "core.bin", "cart.gba", "out"}, false, "", "", 0},
                  {{"--at", "400", "--core", "core.bin", "cart.gba", "at"}, false, "", "", 0},
                  {{"--core", "core.bin", "cart.gba", "again"},
                   true,
                   "Unpacked 'cart.gba' into the new folder 'again': 1 title\n" + enter_prompt,
                   "",
                   0},
                  {{"--core", "core.bin", "cart.gba", "out"},
                   true,
                   enter_prompt,
                   "'out' already exists\n",
                   -1},
                  {{"--help"}, false, unpack_help, "", 0},
                  {{"cart.gba", "out", "-h"}, false, unpack_help, "", 0},
                  {{"--version"}, true, version + enter_prompt, "", 0},
                  {{"cart.gba", "out"}, false, "", needs_a_part, -1},
                  {{"/?"}, false, "", needs_a_part, -1},
                  {{"--core", "core.bin", "cart.gba", ""}, false, "", unpack_usage, -1},
                  {{"--core", "core.bin", "cart.gba"}, false, "", unpack_usage, -1},
                  {{"--ipl-rom", "gone", "cart.gba", "new"},
                   false,
                   "",
                   "IPL ROM image 'gone' was not found\n",
                   -1},
              });
  // Only the three successful runs left a folder. The refused ones added nothing, so "new", asked
  // for with an IPL ROM file that does not exist, is absent.
  EXPECT_EQ(ws.entries(), (std::vector<std::string>{"again", "at", "cart.gba", "core.bin", "out"}));
  EXPECT_EQ(ws.read("at/title01.tape"), pattern(100, 3));
  // Also shows that the refused second run into "out" left the core there intact.
  EXPECT_EQ(ws.read("out/core.bin"), core);
}

}  // namespace
