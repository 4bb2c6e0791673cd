// The real disk seam: which paths count as files to copy, whole-file reads
// that notice a changed size, and an output that appears only on commit.
#include "platform/std_disk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/workspace.h"

namespace fs = std::filesystem;

namespace {

TEST(StdDisk, OnlyNonEmptyRegularFilesHaveASize) {
  workspace ws;
  ws.write("file", "12345");
  ws.write("empty", "");
  fs::create_directory(ws.path("dir"));
  ASSERT_EQ(mkfifo(ws.path("fifo").c_str(), 0644), 0);
  fs::create_symlink("file", ws.path("link"));
  fs::create_symlink("dir", ws.path("dirlink"));
  fs::create_symlink("missing", ws.path("dangling"));
  std_disk disk;
  EXPECT_EQ(disk.file_size(ws.path("file").c_str()), 5u);
  EXPECT_EQ(disk.file_size(ws.path("link").c_str()), 5u);
  // None of these may be opened: a FIFO would wait for a writer for ever.
  for (const char* name : {"empty", "dir", "fifo", "dirlink", "dangling", "missing"}) {
    EXPECT_EQ(disk.file_size(ws.path(name).c_str()), 0u) << name;
  }
  for (const char* device : {"/dev/null", "/dev/zero"}) {
    EXPECT_EQ(disk.file_size(device), 0u) << device;
  }
  EXPECT_EQ(disk.file_size(""), 0u);
}

TEST(StdDisk, ReadFileChecksTheSize) {
  workspace ws;
  ws.write("file", "12345");
  std_disk disk;
  char buffer[8] = {};
  EXPECT_EQ(disk.read_file(ws.path("file").c_str(), buffer, 5), read_status::ok);
  EXPECT_EQ(std::string(buffer, 5), "12345");
  EXPECT_EQ(disk.read_file(ws.path("file").c_str(), buffer, 4), read_status::changed);
  EXPECT_EQ(disk.read_file(ws.path("file").c_str(), buffer, 6), read_status::changed);
  EXPECT_EQ(disk.read_file(ws.path("missing").c_str(), buffer, 5), read_status::cannot_read);
  // What stands at the name now is not the file that was measured; a FIFO
  // with no writer is refused at once, not waited on.
  fs::create_directory(ws.path("dir"));
  ASSERT_EQ(mkfifo(ws.path("fifo").c_str(), 0644), 0);
  for (const char* name : {"dir", "fifo"}) {
    EXPECT_EQ(disk.read_file(ws.path(name).c_str(), buffer, 5), read_status::changed) << name;
  }
  EXPECT_EQ(disk.read_file("/dev/zero", buffer, 5), read_status::changed);
}

TEST(StdDisk, OutputAppearsOnlyWhenCommitted) {
  workspace ws;
  std_disk disk;
  const std::string target = ws.path("OUT");
  ws.write("OUT", "old");
  {
    auto output = disk.create_output(target.c_str());
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(output->write("new", 3));
    EXPECT_EQ(ws.read("OUT"), "old");
    EXPECT_EQ(ws.entries().size(), 2u);  // the old image and the one being written
  }
  EXPECT_EQ(ws.read("OUT"), "old");  // dropped without a commit: nothing changed
  EXPECT_EQ(ws.entries().size(), 1u);
  {
    auto output = disk.create_output(target.c_str());
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(output->write("new", 3));
    EXPECT_TRUE(output->commit());
  }
  EXPECT_EQ(ws.read("OUT"), "new");
  EXPECT_EQ(ws.entries().size(), 1u);
}

}  // namespace
