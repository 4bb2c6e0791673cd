// Paths as users on each system write them: UTF-8 names everywhere, and on
// Windows backslashes, drive letters and an image that another program holds
// open; with them, what else a Windows user meets: a link at the image's
// name, the exit status as the command prompt shows it, and Ctrl-C. The Windows cases run only
// against the .exe tools under Wine, and skip themselves anywhere else.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/layout_image.h"
#include "support/long_copy.h"
#include "support/tool_paths.h"

namespace fs = std::filesystem;

namespace {

using PackPaths = with_inputs<>;

TEST_F(PackPaths, Utf8NamesInTheConfigurationOnTheCommandLineAndForTheImage) {
  fs::create_directory(ws.path("テープ"));
  ws.write("テープ/テープ1.tape", in.t1);
  ws.write("コア.bin", in.core);
  ws.write("設定.cfg",
           "CORE: コア.bin\nIPLROM: ipl.rom\nTITLE: スター\nTAPEIMG: テープ/テープ1.tape\n");
  const run_result run = pack_in(ws, {"設定.cfg"});
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(ws.read("QUENTARO.GBA"), layout_image(in.core, in.ipl_rom, {{"スター", {in.t1}}}));

  fs::rename(ws.path("QUENTARO.GBA"), ws.path("カートリッジ.gba"));
  run_options options;
  options.cwd = ws.dir();
  const run_result listed = run_tool(list_program, {"カートリッジ.gba"}, options);
  EXPECT_EQ(listed.err, "");
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out,
            "カートリッジ.gba: 1 title, directory at byte 400, 100 bytes of tape data, image 564 "
            "bytes\n"
            "1 \"スター\" 100 bytes at 64\n");
}

TEST_F(PackPaths, Utf8NamesInMessagesAreTheBytesWritten) {
  expect_pack_refuses(ws, core_and_ipl_rom + "TITLE: A\nTAPEIMG: ないテープ.tape\n",
                      "4: Cannot find 'ないテープ.tape'\n");
  expect_refused(ws, "Config file '無い.cfg' was not found\n",
                 [&] { return pack_in(ws, {"無い.cfg"}); });
}

class PackWindows : public with_inputs<> {
 protected:
  void SetUp() override {
    if (!testing_windows_tools()) GTEST_SKIP() << "for the Windows tools";
  }
};

TEST_F(PackWindows, BackslashesAndDriveLetters) {
  fs::create_directories(ws.path("tapes/side b"));
  ws.write("tapes/a.tape", in.t1);
  ws.write("tapes/side b/b.tape", in.t2);
  ws.write("cart.cfg", "CORE: " + windows_path(ws.path("core.bin")) +
                           "\r\nIPLROM: .\\ipl.rom\r\nTITLE: A\r\nTAPEIMG: tapes\\a.tape\r\n"
                           "TAPEIMG: tapes\\side b\\..\\side b\\b.tape\r\n");
  const run_result run = pack_in(ws, {windows_path(ws.path("cart.cfg"))});
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(ws.read("QUENTARO.GBA"), layout_image(in.core, in.ipl_rom, {{"A", {in.t1, in.t2}}}));

  const std::string image = windows_path(ws.path("QUENTARO.GBA"));
  run_options options;
  options.cwd = ws.dir();
  const run_result listed = run_tool(list_program, {image}, options);
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out.rfind(image + ": 1 title, directory at byte 400,", 0), 0u) << listed.out;

  expect_pack_refuses(ws, core_and_ipl_rom + "TITLE: A\nTAPEIMG: tapes\\none.tape\n",
                      "4: Cannot find 'tapes\\none.tape'\n");
}

TEST_F(PackWindows, DeviceNamesAreNoFiles) {
  for (const char* device : {"NUL", "nul", "\\\\.\\NUL"}) {
    SCOPED_TRACE(device);
    expect_pack_refuses(ws, core_and_ipl_rom + "TITLE: A\nTAPEIMG: " + device + "\n",
                        std::string("4: Cannot find '") + device + "'\n");
    expect_pack_refuses(ws, std::string("IPLROM: ") + device + "\n",
                        std::string("1: Cannot find '") + device + "'\n");
  }
}

TEST_F(PackWindows, ImageHeldOpenByAnotherProgramIsKept) {
  const char* hold_program = std::getenv("QUENTARO_HOLD_PROGRAM");
  if (hold_program == nullptr) GTEST_SKIP() << "QUENTARO_HOLD_PROGRAM names no holder";
  ws.write("QUENTARO.CFG", core_and_ipl_rom + "TITLE: A\nTAPEIMG: t1\n");
  ws.write("QUENTARO.GBA", "the image in the emulator");
  workspace marks;
  run_options options;
  options.cwd = ws.dir();
  tool_process holder(hold_program, {"QUENTARO.GBA", marks.dir()}, options);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!marks.exists("held") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(marks.exists("held")) << holder.finish().status;

  expect_refused(ws, "Cannot write the output file\n", [&] { return pack_in(ws); });
  EXPECT_EQ(ws.read("QUENTARO.GBA"), "the image in the emulator");

  marks.write("release", "");
  EXPECT_EQ(holder.finish().status, 0);
  ASSERT_EQ(pack_in(ws).status, 0);
  EXPECT_EQ(ws.read("QUENTARO.GBA"), layout_image(in.core, in.ipl_rom, {{"A", {in.t1}}}));
}

TEST_F(PackWindows, CommandPromptShowsStatusMinusOne) {
  // A batch file: each line is read when it runs, so the second sees the
  // status the first left, and the prompt ends with it.
  ws.write("status.cmd",
           "@\"" + windows_path(pack_program) + "\" missing.cfg\r\n@echo status %ERRORLEVEL%\r\n");
  run_options options;
  options.cwd = ws.dir();
  const run_result run = run_tool("cmd.exe", {"/c", "status.cmd"}, options);
  EXPECT_EQ(run.err, "Config file 'missing.cfg' was not found\n");
  EXPECT_EQ(run.out, "status -1\r\n");
  EXPECT_EQ(run.status, 255);
}

// Windows replaces a symbolic link at the image's name itself, never what it
// leads to. Wine shows a link as the file it leads to, and its rename
// replaces the name alone: either way, no input is touched.
TEST_F(PackWindows, LinkAtTheImageNameIsReplacedItself) {
  ws.write("QUENTARO.CFG", core_and_ipl_rom + "TITLE: A\nTAPEIMG: t1\n");
  const std::string config = ws.read("QUENTARO.CFG");
  for (const char* target : {"QUENTARO.CFG", "core.bin", "ipl.rom", "t1"}) {
    SCOPED_TRACE(target);
    fs::remove(ws.path("QUENTARO.GBA"));
    fs::create_symlink(target, ws.path("QUENTARO.GBA"));
    const std::vector<std::string> before = ws.entries();
    const run_result run = pack_in(ws);
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(run.status, 0);
    EXPECT_FALSE(fs::is_symlink(ws.path("QUENTARO.GBA")));
    EXPECT_EQ(ws.read("QUENTARO.GBA"), layout_image(in.core, in.ipl_rom, {{"A", {in.t1}}}));
    EXPECT_EQ(ws.entries(), before);
    EXPECT_EQ(ws.read("QUENTARO.CFG"), config);
    EXPECT_EQ(ws.read("core.bin"), in.core);
    EXPECT_EQ(ws.read("ipl.rom"), in.ipl_rom);
    EXPECT_EQ(ws.read("t1"), in.t1);
  }
}

TEST_F(PackWindows, CtrlCRemovesTheTemporaryFile) {
  // Wine turns SIGINT into the console's Ctrl-C event.
  const interrupted_copy copy = interrupt_long_copy(ws, SIGINT);
  ASSERT_TRUE(copy.was_copying);
  EXPECT_EQ(copy.run.status, 0x3A);  // STATUS_CONTROL_C_EXIT, 0xC000013A, as a POSIX status
  EXPECT_EQ(copy.run.err, "");
  EXPECT_TRUE(comes_to_hold(ws, copy.before)) << testing::PrintToString(ws.entries());
  EXPECT_EQ(ws.read("QUENTARO.GBA"), image_before_the_copy);
}

}  // namespace
