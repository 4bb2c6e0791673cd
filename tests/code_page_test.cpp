// A configuration saved in Japanese Windows' code page (932, Shift_JIS), as
// its editors save "ANSI" text: packed on Windows as on Linux, where the
// bytes are the name, with the title's bytes and the messages' names as
// written. Under Wine the system code page comes from the locale, and Wine
// keeps a Windows name in UTF-8 on the Linux side; the tests' environment
// says which code page that is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/layout_image.h"
#include "support/tool_paths.h"

namespace {

// A name as Japanese Windows saves it, and as UTF-8.
struct japanese_name {
  std::string sjis;
  std::string utf8;
};

const japanese_name title = {"\x83\x65\x83\x58\x83\x67", "テスト"};
const japanese_name tape = {"\x83\x65\x81\x5B\x83\x76\x31.tape", "テープ1.tape"};
// 表's second byte is 0x5C, a backslash in ASCII: no separator here.
const japanese_name table_tape = {"\x95\x5C.tape", "表.tape"};
const japanese_name missing = {"\x82\xC8\x82\xA2.tape", "ない.tape"};

// The name that a file named by these bytes in a configuration has on the
// system of the tools under test, or empty where the test cannot say.
std::string file_name_here(const japanese_name& name) {
  if (!testing_windows_tools()) return name.sjis;
  return tested_code_page() == 932 ? name.utf8 : "";
}

using PackCodePage = with_inputs<>;

TEST_F(PackCodePage, ShiftJisConfigurationPacksTheImageThatLinuxPacks) {
  if (file_name_here(tape).empty()) GTEST_SKIP() << "for Linux and code page 932";
  ws.write(file_name_here(tape), in.t1);
  ws.write(file_name_here(table_tape), in.t2);
  ws.write("QUENTARO.CFG", core_and_ipl_rom + "TITLE: " + title.sjis + "\r\nTAPEIMG: " + tape.sjis +
                               "\r\nTAPEIMG: " + table_tape.sjis + "\r\n");
  const run_result run = pack_in(ws);
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(run.status, 0);
  EXPECT_TRUE(ws.read("QUENTARO.GBA") ==
              layout_image(in.core, in.ipl_rom, {{title.sjis, {in.t1, in.t2}}}));
}

TEST_F(PackCodePage, MessagesQuoteTheNameAsWritten) {
  expect_pack_refuses(ws, core_and_ipl_rom + "TITLE: A\nTAPEIMG: " + missing.sjis + "\n",
                      "4: Cannot find '" + missing.sjis + "'\n");
}

// C3 A9 is é in UTF-8 and ﾃｩ in code page 932: the UTF-8 name wins but
// where only the other is there, and a message quotes the bytes.
TEST_F(PackCodePage, NameValidInBothReadings) {
  if (tested_code_page() != 932) GTEST_SKIP() << "for Windows in code page 932";
  const std::string both = "\xC3\xA9.tape";
  const std::string as_code_page = "ﾃｩ.tape";
  ws.write("QUENTARO.CFG", core_and_ipl_rom + "TITLE: A\nTAPEIMG: " + both + "\n");

  ws.write(as_code_page, in.t1);
  run_result run = pack_in(ws);
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(run.status, 0);
  EXPECT_TRUE(ws.read("QUENTARO.GBA") == layout_image(in.core, in.ipl_rom, {{"A", {in.t1}}}));

  ws.write(both, in.t2);
  run = pack_in(ws);
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(run.status, 0);
  EXPECT_TRUE(ws.read("QUENTARO.GBA") == layout_image(in.core, in.ipl_rom, {{"A", {in.t2}}}));

  for (const std::string& name : {both, as_code_page}) std::filesystem::remove(ws.path(name));
  expect_refused(ws, "4: Cannot find '" + both + "'\n", [&] { return pack_in(ws); });
}

}  // namespace
