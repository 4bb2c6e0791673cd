// The fault sweep: the real tool under a file size limit placed inside every
// part of the image in turn, and every kind of input that is not a file in
// every role. Whatever fails, the run ends with its one message and status
// 255, an earlier image stays as it was, and nothing else is left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "support/layout_image.h"
#include "support/tool_paths.h"

namespace fs = std::filesystem;

namespace {

struct region {
  std::string name;
  std::uint64_t begin;
  std::uint64_t end;
};

TEST(FaultSweep, WriteFailureAnywhereInTheImage) {
  // A core and a tape larger than the output's buffer, so that the failing
  // write falls in different places, and small pieces between them.
  const std::string core = pattern(100 * 1024, 1);
  const std::string ipl_rom = pattern(5000, 2);
  const std::vector<layout_title> titles = {
      {"Big", {pattern(70000, 3), pattern(10, 4)}},
      {"Small", {pattern(3000, 5)}},
      {"Odd", {pattern(65536 + 7, 6), pattern(1, 7)}},
  };
  const std::string image = layout_image(core, ipl_rom, titles);

  workspace ws;
  ws.write("core.bin", core);
  ws.write("ipl.rom", ipl_rom);
  std::string config = core_and_ipl_rom;
  int tape_number = 0;
  std::vector<region> regions = {{"core", 0, core.size()},
                                 {"IPL ROM", core.size(), core.size() + ipl_rom.size()}};
  std::uint64_t at = core.size() + ipl_rom.size();
  regions.push_back({"directory", at, at + 32 * titles.size()});
  at += 32 * titles.size();
  regions.push_back({"end entry", at, at + 32});
  at += 32;
  for (const layout_title& title : titles) {
    config += "TITLE: " + title.name + "\n";
    for (const std::string& tape : title.tapes) {
      const std::string name = "tape" + std::to_string(++tape_number);
      ws.write(name, tape);
      config += "TAPEIMG: " + name + "\n";
      regions.push_back({name, at, at + tape.size()});
      at += tape.size();
    }
  }
  ASSERT_EQ(at, image.size());
  ws.write("QUENTARO.CFG", config);
  ws.write("QUENTARO.GBA", "last month's image");
  const std::vector<std::string> before = ws.entries();

  // In each part: its first byte, the one after, its middle and its last.
  std::vector<std::uint64_t> limits;
  for (const region& r : regions) {
    for (const std::uint64_t limit : {r.begin, r.begin + 1, (r.begin + r.end) / 2, r.end - 1}) {
      if (limit >= r.begin && limit < r.end && limit > 0 &&
          (limits.empty() || limits.back() != limit)) {
        limits.push_back(limit);
      }
    }
  }
  int held = 0;
  for (const std::uint64_t limit : limits) {
    SCOPED_TRACE("image cut at byte " + std::to_string(limit));
    run_options options;
    options.file_size_limit = limit;
    const run_result run = pack_in(ws, {}, options);
    const bool ok = run.status == 255 && run.err == "Cannot write the output file\n" &&
                    run.out.empty() && ws.read("QUENTARO.GBA") == "last month's image" &&
                    ws.entries() == before;
    EXPECT_TRUE(ok) << "status " << run.status << ", " << run.err;
    held += ok ? 1 : 0;
  }
  std::cout << "fault sweep: " << limits.size() << " write failures, " << held << " held\n";

  run_options exact;
  exact.file_size_limit = image.size();
  const run_result run = pack_in(ws, {}, exact);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ws.read("QUENTARO.GBA"), image);
}

TEST(FaultSweep, InputsThatAreNotFilesInEveryRole) {
  workspace ws;
  standard_inputs().write_to(ws);
  fs::create_directory(ws.path("a directory"));
  ASSERT_EQ(mkfifo(ws.path("a fifo").c_str(), 0644), 0);
  fs::create_symlink("nowhere", ws.path("a dangling link"));
  fs::create_symlink("a fifo", ws.path("a link to a fifo"));
  fs::create_symlink("empty", ws.path("a link to an empty file"));
  ws.write("QUENTARO.GBA", "old");
  const char* not_files[] = {
      "a directory", "a fifo",    "a dangling link", "a link to a fifo", "a link to an empty file",
      "empty",       "/dev/null", "/dev/zero",       "/dev/tty",         "/proc/self/status",
      "absent"};
  for (const char* name : not_files) {
    const struct {
      std::string config;
      std::string message;
    } roles[] = {
        {std::string("CORE: ") + name + "\n", std::string("1: Cannot find '") + name + "'\n"},
        {std::string("IPLROM: ") + name + "\n", std::string("1: Cannot find '") + name + "'\n"},
        {core_and_ipl_rom + "TITLE: T\nTAPEIMG: " + name + "\n",
         std::string("4: Cannot find '") + name + "'\n"},
    };
    for (const auto& role : roles) {
      SCOPED_TRACE(role.config);
      expect_pack_refuses(ws, role.config, role.message);
      EXPECT_EQ(ws.read("QUENTARO.GBA"), "old");
    }
  }
}

TEST(FaultSweep, DefaultCoreThatIsNotAFile) {
  workspace ws;
  standard_inputs().write_to(ws);
  ws.write("QUENTARO.CFG", "IPLROM: ipl.rom\nTITLE: T\nTAPEIMG: t1\n");
  ASSERT_EQ(mkfifo(ws.path("QUENTARO.BIN").c_str(), 0644), 0);
  const run_result run = pack_in(ws);
  EXPECT_EQ(run.err, "Emulator core file 'QUENTARO.BIN' was not found\n");
  EXPECT_EQ(run.status, 255);
}

}  // namespace
