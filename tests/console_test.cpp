// The packer's help and version, and how each tool ends in a console window
// of its own: the line on what it did and the wait for Enter, and where the
// packer packs a configuration dropped on it; driven with either answer of
// the platform's check, and shown under Wine, where a program started from a
// terminal is alone on its console.
#include "tool/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pack/pack_run.h"
#include "support/in_process.h"
#include "support/layout_image.h"
#include "support/terminal.h"
#include "support/tool_paths.h"

namespace {

const std::string pack_help =
    "Usage: quentaro-pack [CONFIG]\n"
    "Packs a cartridge image from a configuration: the emulator core, the IPL ROM\n"
    "and the tapes of up to 16 titles, each file named by a line of it.\n"
    "\n"
    "  CONFIG      the configuration; QUENTARO.CFG in the current folder by default\n"
    "  -h, --help  this text (/? too, on Windows)\n"
    "  --version   the version of quentaro-pack\n"
    "\n"
    "The image is QUENTARO.GBA in the current folder, replaced if it is there.\n"
    "Relative paths in the configuration are taken from the current folder too.\n";
const std::string pack_version = "quentaro-pack " QUENTARO_VERSION "\n";

struct answered {
  std::vector<std::string> args;
  std::string out;
  std::string err;
  int status;
};

TEST(PackHelp, AnsweredOnStandardOutputWhenNoFileHasThatName) {
  workspace ws;
  const std::vector<answered> cases = {
      {{"--help"}, pack_help, "", 0},
      {{"-h"}, pack_help, "", 0},
      {{"--version"}, pack_version, "", 0},
      {{"--help", "ignored.cfg"}, pack_help, "", 0},
      // The first argument is the configuration's path, whatever follows it.
      {{"my.cfg", "--help"}, "", "Config file 'my.cfg' was not found\n", 255},
      {{"--Help"}, "", "Config file '--Help' was not found\n", 255},
      {{"/?"},
       testing_windows_tools() ? pack_help : "",
       testing_windows_tools() ? "" : "Config file '/?' was not found\n",
       testing_windows_tools() ? 0 : 255},
  };
  for (const answered& c : cases) {
    const run_result run = pack_in(ws, c.args);
    EXPECT_EQ(run.out, c.out) << testing::PrintToString(c.args);
    EXPECT_EQ(run.err, c.err) << testing::PrintToString(c.args);
    EXPECT_EQ(run.status, c.status) << testing::PrintToString(c.args);
  }
  EXPECT_EQ(ws.entries(), std::vector<std::string>{});
}

TEST(PackHelp, FileOfThatNameIsTheConfiguration) {
  workspace ws;
  const standard_inputs in;
  in.write_to(ws);
  ws.write("--help", core_and_ipl_rom + "TITLE: A\nTAPEIMG: t1\n");
  const run_result packed = pack_in(ws, {"--help"});
  EXPECT_EQ(packed.err, "");
  EXPECT_EQ(packed.out, "");
  ASSERT_EQ(packed.status, 0);
  EXPECT_TRUE(ws.read("QUENTARO.GBA") == layout_image(in.core, in.ipl_rom, {{"A", {in.t1}, {}}}));
  ws.write("--version", "");
  expect_refused(ws, "0: No title was specified\n", [&] { return pack_in(ws, {"--version"}); });
}

TEST(PackHelp, HelpOrVersionThatCannotBeWrittenIsSaid) {
  workspace ws;
  run_options options;
  options.stdout_path = "/dev/full";
  for (const char* flag : {"--help", "--version"}) {
    const run_result run = pack_in(ws, {flag}, options);
    EXPECT_EQ(run.err, "Cannot write to standard output\n") << flag;
    EXPECT_EQ(run.status, 255) << flag;
  }
}

// Three numbers: grouped by thousands, a lone title; the image where it went.
TEST(ToolEnd, WhatThePackerAndTheUnpackerSayTheyDid) {
  EXPECT_EQ(packed_line("QUENTARO.GBA", "QUENTARO.CFG", 3, 1814),
            "Packed QUENTARO.GBA from 'QUENTARO.CFG': 3 titles, 1,814 bytes\n");
  EXPECT_EQ(packed_line("QUENTARO.GBA", "my.cfg", 1, 999),
            "Packed QUENTARO.GBA from 'my.cfg': 1 title, 999 bytes\n");
  EXPECT_EQ(packed_line("QUENTARO.GBA", "a", 16, 2147485696),
            "Packed QUENTARO.GBA from 'a': 16 titles, 2,147,485,696 bytes\n");
  EXPECT_EQ(packed_line("QUENTARO.GBA", "a", 2, 100000),
            "Packed QUENTARO.GBA from 'a': 2 titles, 100,000 bytes\n");
  EXPECT_EQ(
      packed_line("C:\\games\\QUENTARO.GBA", "C:\\games\\QUENTARO.CFG", 3, 1814),
      "Packed C:\\games\\QUENTARO.GBA from 'C:\\games\\QUENTARO.CFG': 3 titles, 1,814 bytes\n");
  EXPECT_EQ(unpacked_line("QUENTARO.GBA", "demo", 3),
            "Unpacked 'QUENTARO.GBA' into the new folder 'demo': 3 titles\n");
  EXPECT_EQ(unpacked_line("c.gba", "out", 1),
            "Unpacked 'c.gba' into the new folder 'out': 1 title\n");
}

// A stream of these bytes.
std::FILE* stream_of(const std::string& bytes) {
  std::FILE* stream = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  std::rewind(stream);
  return stream;
}

struct ending {
  const char* name;
  failure f;
  bool alone;
  std::string typed;  // on standard input
  std::string out;
  std::string err;
  int status;
  long left_unread;  // of what was typed
};

const std::string done = "Packed QUENTARO.GBA from 'QUENTARO.CFG': 1 title, 500 bytes\n";
const std::string refused = "Config file 'QUENTARO.CFG' was not found\n";

TEST(ToolEnd, AloneOnItsConsoleItSaysWhatItDidAndWaitsForEnter) {
  const failure not_found{failure_kind::config_not_found, 0, "QUENTARO.CFG"};
  const std::vector<ending> endings = {
      {"DoneInAConsole", {}, false, "line\nmore\n", "", "", 0, 10},
      {"RefusedInAConsole", not_found, false, "line\nmore\n", "", refused, -1, 10},
      {"DoneAlone", {}, true, "line\nmore\n", done + enter_prompt, "", 0, 5},
      {"RefusedAlone", not_found, true, "line\nmore\n", enter_prompt, refused, -1, 5},
      {"AloneWithNothingToRead", {}, true, "", done + enter_prompt, "", 0, 0},
      {"AloneWithoutALineFeed", {}, true, "abc", done + enter_prompt, "", 0, 0},
  };
  for (const ending& e : endings) {
    SCOPED_TRACE(e.name);
    std::FILE* in = stream_of(e.typed);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    message_room room;
    EXPECT_EQ(end_run(room, e.f, done, e.alone, {in, out, err}), e.status);
    EXPECT_EQ(static_cast<long>(e.typed.size()) - std::ftell(in), e.left_unread);
    EXPECT_EQ(stream_contents(out), e.out);
    EXPECT_EQ(stream_contents(err), e.err);
    for (std::FILE* stream : {in, out, err}) std::fclose(stream);
  }
}

struct placed {
  bool alone;
  const char* argument;
  std::string folder;
  std::string config_path;
};

TEST(PackDrop, AloneAndGivenAPathItPacksInTheConfigurationsFolder) {
  const std::vector<placed> cases = {
      {false, nullptr, "", "QUENTARO.CFG"},
      {false, "/games/my.cfg", "", "/games/my.cfg"},
      {false, "sub/my.cfg", "", "sub/my.cfg"},
      {true, nullptr, "", "QUENTARO.CFG"},
      {true, "my.cfg", "", "my.cfg"},
      {true, "", "", ""},
      // An absolute path names the configuration from anywhere, a relative
      // one is named again from its folder.
      {true, "/games/my.cfg", "/games/", "/games/my.cfg"},
      {true, "/my.cfg", "/", "/my.cfg"},
      {true, "sub/dir/my.cfg", "sub/dir/", "my.cfg"},
      {true, "sub//my.cfg", "sub//", "my.cfg"},
      // No file named in the folder: refused where it is, as from a console.
      {true, "sub/", "", "sub/"},
      // Not a separator but on Windows.
      {true, "C:\\games\\my.cfg", "", "C:\\games\\my.cfg"},
  };
  for (const placed& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.alone) + " " +
                 (c.argument != nullptr ? c.argument : "(none)"));
    const pack_place place = place_of_pack(c.alone, c.argument);
    EXPECT_EQ(place.folder, c.folder);
    EXPECT_EQ(place.config_path, c.config_path);
  }
}

// The packer run in this process from `cwd`, with the console check's answer
// given and Enter typed.
run_result run_pack_from(const std::string& cwd, bool alone, const std::vector<std::string>& args) {
  return run_in_process(run_pack, "quentaro-pack", cwd, alone, args);
}

// A configuration in games/ whose relative paths name files there, and files
// of the same names but other bytes in elsewhere/, the current folder that
// Explorer gives.
class PackDropRun : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"games", "elsewhere"}) {
      std::filesystem::create_directory(ws.path(folder));
    }
    const std::string config =
        core_and_ipl_rom + "TITLE: A\nTAPEIMG: a.tape\nTITLE: B\nTAPEIMG: b.tape\n";
    ws.write("games/QUENTARO.CFG", config);
    write_inputs("games/", 1);
    write_inputs("elsewhere/", 5);
  }

  void write_inputs(const std::string& folder, unsigned seed) {
    ws.write(folder + "core.bin", pattern(300, seed));
    ws.write(folder + "ipl.rom", pattern(100, seed + 1));
    ws.write(folder + "a.tape", pattern(700, seed + 2));
    ws.write(folder + "b.tape", pattern(14, seed + 3));
  }

  // The image of a folder's inputs, from the layout table.
  std::string image_of(const std::string& folder) const {
    return layout_image(
        ws.read(folder + "core.bin"), ws.read(folder + "ipl.rom"),
        {{"A", {ws.read(folder + "a.tape")}, {}}, {"B", {ws.read(folder + "b.tape")}, {}}});
  }

  workspace ws;
};

TEST_F(PackDropRun, AloneItPacksInTheConfigurationsFolderAndSaysWhere) {
  const std::string games = ws.path("games/");
  run_result run = run_pack_from(ws.path("elsewhere"), true, {games + "QUENTARO.CFG"});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "Packed " + games + "QUENTARO.GBA from '" + games +
                         "QUENTARO.CFG': 2 titles, 1,210 bytes\n" + enter_prompt);
  EXPECT_EQ(run.status, 0);
  ASSERT_TRUE(ws.exists("games/QUENTARO.GBA"));
  EXPECT_TRUE(ws.read("games/QUENTARO.GBA") == image_of("games/"));
  EXPECT_FALSE(ws.exists("elsewhere/QUENTARO.GBA"));

  // A relative path, named so again in the closing line.
  std::filesystem::remove(ws.path("games/QUENTARO.GBA"));
  run = run_pack_from(ws.dir(), true, {"games/QUENTARO.CFG"});
  EXPECT_EQ(run.out,
            "Packed games/QUENTARO.GBA from 'games/QUENTARO.CFG': 2 titles, 1,210 bytes\n" +
                enter_prompt);
  EXPECT_EQ(run.status, 0);
  ASSERT_TRUE(ws.exists("games/QUENTARO.GBA"));
  EXPECT_TRUE(ws.read("games/QUENTARO.GBA") == image_of("games/"));
  EXPECT_FALSE(ws.exists("QUENTARO.GBA"));
}

TEST_F(PackDropRun, FromAConsoleTheCurrentFolderStays) {
  const run_result run =
      run_pack_from(ws.path("elsewhere"), false, {ws.path("games/QUENTARO.CFG")});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.status, 0);
  ASSERT_TRUE(ws.exists("elsewhere/QUENTARO.GBA"));
  EXPECT_TRUE(ws.read("elsewhere/QUENTARO.GBA") == image_of("elsewhere/"));
  EXPECT_FALSE(ws.exists("games/QUENTARO.GBA"));
}

TEST_F(PackDropRun, AFolderThatCannotBeEnteredIsSaid) {
  ws.write("games/file", "");
  for (const std::string config : {"nowhere/QUENTARO.CFG", "games/file/QUENTARO.CFG"}) {
    SCOPED_TRACE(config);
    const std::vector<std::string> before = ws.snapshot();
    const run_result run = run_pack_from(ws.path("elsewhere"), true, {ws.path(config)});
    EXPECT_EQ(run.err, "Cannot enter the folder of '" + ws.path(config) + "'\n");
    EXPECT_EQ(run.out, enter_prompt);
    EXPECT_EQ(run.status, -1);
    EXPECT_EQ(ws.snapshot(), before);
  }
}

class ConsoleWindow : public testing::Test {
 protected:
  void SetUp() override {
    ws.write("core.bin", core);
    ws.write("ipl.rom", ipl_rom);
    ws.write("a.tape", pattern(700, 3));
    ws.write("b.tape", pattern(14, 4));
    ws.write("QUENTARO.CFG",
             core_and_ipl_rom + "TITLE: A\nTAPEIMG: a.tape\nTITLE: B\nTAPEIMG: b.tape\n");
  }

  workspace ws;
  const std::string core = pattern(300, 1);
  const std::string ipl_rom = pattern(100, 2);
  // core + rom + 3 entries of 32 bytes + 714 bytes of tape data
  const std::string packed = "Packed QUENTARO.GBA from 'QUENTARO.CFG': 2 titles, 1,210 bytes\n";
};

// The last line feed is the console's echo of the Enter that the tool's read
// took: a tool that did not wait has ended before it is typed.
TEST_F(ConsoleWindow, AloneEachToolSaysWhatItDidAndWaitsForEnter) {
  if (!testing_windows_tools()) GTEST_SKIP() << "a console of its own is Windows'";
  run_result run = in_terminal(ws.dir(), pack_program, {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, packed + enter_prompt + "\n");
  ASSERT_TRUE(ws.exists("QUENTARO.GBA"));

  run = in_terminal(ws.dir(), list_program, {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "QUENTARO.GBA: 2 titles, directory at byte 400, 714 bytes of tape data, image 1210 "
            "bytes\n1 \"A\" 700 bytes at 96\n2 \"B\" 14 bytes at 796\n" +
                enter_prompt + "\n");

  run = in_terminal(ws.dir(), unpack_program, {"--core", "core.bin", "QUENTARO.GBA", "out"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "Unpacked 'QUENTARO.GBA' into the new folder 'out': 2 titles\n" + enter_prompt + "\n");

  // A refusal says only its message.
  run = in_terminal(ws.dir(), unpack_program, {"--core", "core.bin", "QUENTARO.GBA", "out"});
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out, "'out' already exists\n" + enter_prompt + "\n");
}

struct shown_case {
  std::string program;
  std::vector<std::string> args;
  std::string shown;  // before the prompt, if any
};

// A name in what a tool says reads as it was written: UTF-8, and under code
// page 932 Shift_JIS too, whatever the console's own code page. On Linux the
// terminal shows the bytes, which are the UTF-8 ones here.
TEST_F(ConsoleWindow, NamesShowAsWritten) {
  ASSERT_EQ(pack_in(ws).status, 0);
  std::filesystem::rename(ws.path("QUENTARO.GBA"), ws.path("カートリッジ.gba"));
  ws.write("ない.cfg", core_and_ipl_rom + "TITLE: A\nTAPEIMG: ない.tape\n");
  ws.write("sjis.cfg", core_and_ipl_rom + "TITLE: A\nTAPEIMG: \x82\xC8\x82\xA2.tape\n");
  std::vector<shown_case> cases = {
      {pack_program, {"ない.cfg"}, "4: Cannot find 'ない.tape'\n"},
      {list_program, {"無い.gba"}, "Image file '無い.gba' was not found\n"},
      {list_program,
       {"カートリッジ.gba"},
       "カートリッジ.gba: 2 titles, directory at byte 400, 714 bytes of tape data, image 1210 "
       "bytes\n1 \"A\" 700 bytes at 96\n2 \"B\" 14 bytes at 796\n"},
      // Said only in a window of its own.
      {unpack_program,
       {"--core", "core.bin", "カートリッジ.gba", "出力"},
       testing_windows_tools()
           ? "Unpacked 'カートリッジ.gba' into the new folder '出力': 2 titles\n"
           : ""},
  };
  if (tested_code_page() == 932) {
    cases.push_back({pack_program, {"sjis.cfg"}, "4: Cannot find 'ない.tape'\n"});
  }
  const std::string prompt = testing_windows_tools() ? enter_prompt + "\n" : "";
  for (const shown_case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const run_result run = in_terminal(ws.dir(), c.program, c.args);
    EXPECT_EQ(run.out, c.shown + prompt);
  }
  EXPECT_TRUE(ws.exists("出力/QUENTARO.CFG"));
}

// A name that is text shows as text, on a terminal and on a console
// whatever its code page, and its other bytes escaped: the same bytes from
// a pipe.
TEST_F(ConsoleWindow, ListedNamesShowAsText) {
  ws.write("QUENTARO.CFG",
           core_and_ipl_rom +
               "TITLE: ブロック\nTAPEIMG: a.tape\nTITLE: Café Ölçü\nTAPEIMG: a.tape\n"
               "TITLE: ブロックくずし\nTAPEIMG: a.tape\n"
               "TITLE: \xE2\x80\xAEtxt\x01\nTAPEIMG: b.tape\n");
  ASSERT_EQ(pack_in(ws).status, 0);
  const std::string listing =
      "QUENTARO.GBA: 4 titles, directory at byte 400, 2114 bytes of tape data, image 2674 bytes\n"
      "1 \"ブロック\" 700 bytes at 160\n"
      "2 \"Café Ölçü\" 700 bytes at 860\n"
      "3 \"ブロックく\\xE3\" 700 bytes at 1560\n"
      "4 \"\\xE2\\x80\\xAEtxt\\x01\" 14 bytes at 2260\n";
  run_options options;
  options.cwd = ws.dir();
  const run_result piped = run_tool(list_program, {}, options);
  EXPECT_EQ(piped.out, listing);
  EXPECT_EQ(piped.status, 0);
  const run_result shown_run = in_terminal(ws.dir(), list_program, {});
  EXPECT_EQ(shown_run.out, listing + (testing_windows_tools() ? enter_prompt + "\n" : ""));
}

// Explorer starts the packer with the dropped file's absolute path, in a
// current folder of its own choice.
TEST_F(ConsoleWindow, AConfigurationDroppedOnThePackerPacksInItsFolder) {
  if (!testing_windows_tools()) GTEST_SKIP() << "a console of its own is Windows'";
  const std::filesystem::path games = ws.path("ゲーム");
  std::filesystem::create_directory(games);
  for (const char* name : {"core.bin", "ipl.rom", "a.tape", "b.tape", "QUENTARO.CFG"}) {
    std::filesystem::rename(ws.path(name), games / name);
  }
  std::filesystem::create_directory(ws.path("elsewhere"));
  const std::string folder = windows_path(ws.path("ゲーム")) + "\\";
  const run_result run = in_terminal(ws.path("elsewhere"), pack_program, {folder + "QUENTARO.CFG"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Packed " + folder + "QUENTARO.GBA from '" + folder +
                         "QUENTARO.CFG': 2 titles, 1,210 bytes\n" + enter_prompt + "\n");
  ASSERT_TRUE(ws.exists("ゲーム/QUENTARO.GBA"));
  EXPECT_TRUE(
      ws.read("ゲーム/QUENTARO.GBA") ==
      layout_image(core, ipl_rom,
                   {{"A", {ws.read("ゲーム/a.tape")}, {}}, {"B", {ws.read("ゲーム/b.tape")}, {}}}));
  EXPECT_TRUE(std::filesystem::is_empty(ws.path("elsewhere")));
}

// The current folder stays, and no Enter is asked for; a note, for the
// person at the prompt, says where paths are read from.
TEST_F(ConsoleWindow, FromACommandPromptNothingChanges) {
  // On Linux a terminal is such a console; under Wine the command prompt
  // shares its console with the tool. The notes are in English here, and
  // under Wine in the suite's language.
  const auto from_a_prompt = [&](const std::string& cwd, std::vector<std::string> args) {
    if (!testing_windows_tools()) return in_terminal(cwd, pack_program, args, {"LC_ALL=C"});
    args.insert(args.begin(), {"/c", windows_path(pack_program)});
    return in_terminal(cwd, "cmd.exe", args);
  };
  run_result run = from_a_prompt(ws.dir(), {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(ws.exists("QUENTARO.GBA"));

  // A configuration elsewhere: its relative paths are the current folder's.
  std::filesystem::remove(ws.path("QUENTARO.GBA"));
  std::filesystem::create_directory(ws.path("elsewhere"));
  const std::string config = ws.path("QUENTARO.CFG");
  run = from_a_prompt(ws.path("elsewhere"),
                      {testing_windows_tools() ? windows_path(config) : config});
  EXPECT_EQ(run.status, 255);
  const std::string folder =
      testing_windows_tools() ? windows_path(ws.dir()) + "\\" : ws.dir() + "/";
  const std::string note =
      !testing_windows_tools()
          ? "Note: 'core.bin' is in " + folder +
                ", beside the configuration, but the paths in a configuration are read from the "
                "current folder: run quentaro-pack in " +
                folder + ".\n"
      : tested_code_page() != 932
          ? "Note: 'core.bin' is in " + folder +
                ", beside the configuration, but the paths in a configuration are read from the "
                "current folder: run quentaro-pack in " +
                folder +
                ", or drop the configuration onto quentaro-pack.exe, which packs it in its own "
                "folder.\n"
          : "注: 「core.bin」は設定ファイルと同じフォルダー「" + folder +
                "」にありますが、設定ファイルに書いたパスは、ツールを実行したフォルダーを基準にしま"
                "す。"
                "「" +
                folder +
                "」でquentaro-packを実行するか、設定ファイルをquentaro-pack.exeに"
                "ドロップしてください（設定ファイルのフォルダーでパックします）。\n";
  EXPECT_EQ(run.out, "1: Cannot find 'core.bin'\n" + note);
  EXPECT_FALSE(ws.exists("QUENTARO.GBA"));
  EXPECT_TRUE(std::filesystem::is_empty(ws.path("elsewhere")));
}

}  // namespace
