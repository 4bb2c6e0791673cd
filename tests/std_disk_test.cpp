// The real disk seam: which paths count as files to copy, whole-file reads
// that notice a changed size, an output that appears only on commit, and a
// sparse image whose holes the directory search passes over.
#include "platform/std_disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "format/directory_finder.h"
#include "fuzz_targets.h"
#include "platform/native_file.h"
#include "support/layout_image.h"
#include "support/workspace.h"

namespace fs = std::filesystem;

namespace {

// A file, an empty one, a folder, a FIFO, and links to the file, to the
// folder and to nothing.
void make_each_kind(workspace& ws) {
  ws.write("file", "12345");
  ws.write("empty", "");
  fs::create_directory(ws.path("dir"));
  ASSERT_EQ(mkfifo(ws.path("fifo").c_str(), 0644), 0);
  fs::create_symlink("file", ws.path("link"));
  fs::create_symlink("dir", ws.path("dirlink"));
  fs::create_symlink("missing", ws.path("dangling"));
}

TEST(StdDisk, OnlyNonEmptyRegularFilesHaveASize) {
  workspace ws;
  ASSERT_NO_FATAL_FAILURE(make_each_kind(ws));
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

// An image is a regular file, judged on the open file, which never waits;
// what it is not says why.
TEST(StdDisk, AnImageIsARegularFileAndWhatIsNotSaysWhy) {
  workspace ws;
  ASSERT_NO_FATAL_FAILURE(make_each_kind(ws));
  std_disk disk;
  no_image why = no_image::not_a_file;
  for (const char* name : {"file", "empty"}) {
    const taken_object<image_source> image = disk.open_image(ws.path(name).c_str(), why);
    ASSERT_NE(image, nullptr) << name;
    EXPECT_EQ(image->size(), ws.read(name).size());
  }
  const std::vector<std::pair<std::string, no_image>> refused = {
      {ws.path("dir"), no_image::not_a_file},       {ws.path("fifo"), no_image::not_a_file},
      {ws.path("dirlink"), no_image::not_a_file},   {"/dev/null", no_image::not_a_file},
      {ws.path("dangling"), no_image::cannot_open}, {ws.path("missing"), no_image::cannot_open},
      {ws.path("file/x"), no_image::cannot_open},   {"", no_image::cannot_open},
  };
  for (const auto& [path, reason] : refused) {
    why = reason == no_image::cannot_open ? no_image::not_a_file : no_image::cannot_open;
    EXPECT_EQ(disk.open_image(path.c_str(), why), nullptr) << path;
    EXPECT_EQ(why, reason) << path;
  }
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

// A file large enough to be written from a view of it, and a small one read
// through the buffer: each copied exactly, and a size that no longer holds
// refused before anything is written.
TEST(StdDisk, CopyWholeWritesTheFileExactly) {
  workspace ws;
  const std::string large = pattern(3 * 65536 + 5, 1);
  ws.write("large", large);
  ws.write("small", "12345");
  std_disk disk;
  std::vector<char> buffer(large.size());
  {
    auto output = disk.create_output(ws.path("OUT").c_str());
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(output->write("<", 1));
    for (const char* name : {"large", "small", "large"}) {
      const std::string path = ws.path(name);
      EXPECT_EQ(disk.copy_whole(*output, path.c_str(), fs::file_size(path), buffer.data()),
                append_status::ok)
          << name;
    }
    for (const std::uint64_t wrong : {large.size() - 1, large.size() + 1}) {
      EXPECT_EQ(disk.copy_whole(*output, ws.path("large").c_str(), wrong, buffer.data()),
                append_status::changed);
    }
    EXPECT_EQ(disk.copy_whole(*output, ws.path("missing").c_str(), 5, buffer.data()),
              append_status::cannot_read);
    EXPECT_TRUE(output->commit());
  }
  EXPECT_EQ(ws.read("OUT"), "<" + large + "12345" + large);
}

// The write from a view of a file that has been cut short beneath it fails,
// for its source, and does not end the process: reading the view here would.
TEST(StdDisk, ViewOfAFileCutShortFailsTheWrite) {
  workspace ws;
  const std::uint64_t size = 5 * 4096;
  ws.write("in", pattern(size, 2));
  native_file in;
  ASSERT_TRUE(in.open_input(ws.path("in").c_str()));
  file_view view;
  if (!view.map(in, size)) GTEST_SKIP() << "files are read, not mapped, here";
  fs::resize_file(ws.path("in"), 100);
  native_file out;
  ASSERT_TRUE(out.create_new(ws.path("out").c_str()));
  EXPECT_FALSE(out.write_all(view.bytes(), size));
  EXPECT_TRUE(write_failed_for_its_source());
  // What the write took before the fault: the page that still holds the
  // file's first bytes at most.
  EXPECT_LE(fs::file_size(ws.path("out")), 4096u);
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

struct sparse_case {
  const char* name;
  std::uint64_t size;
  std::uint64_t directory_at;
  std::vector<std::uint32_t> tape_bytes;
  // The bytes stored before the holes at the end, random around the
  // directory; the last page of the file is stored too, and the rest are holes.
  std::uint64_t stored_from, stored_to;
};

void PrintTo(const sparse_case& c, std::ostream* out) { *out << c.name; }

class SparseImage : public testing::TestWithParam<sparse_case> {};

// The search passes over the holes and finds what a plain scan of every
// position finds.
TEST_P(SparseImage, FoundWhereAPlainScanFindsIt) {
  const sparse_case& c = GetParam();
  const auto from = static_cast<std::size_t>(c.stored_from);
  const auto to = static_cast<std::size_t>(c.stored_to);
  const std::size_t page = 4096;
  std::string bytes(static_cast<std::size_t>(c.size), '\0');
  bytes.replace(from, to - from, pattern(to - from, 7));
  const std::string directory = layout_directory(c.tape_bytes);
  bytes.replace(static_cast<std::size_t>(c.directory_at), directory.size(), directory);
  bytes.replace(bytes.size() - page, page, pattern(page, 8));

  workspace ws;
  const std::string path = ws.path("sparse.gba");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0);
  for (const std::size_t at : {from, bytes.size() - page}) {
    const std::size_t count = at == from ? to - from : page;
    ASSERT_EQ(::pwrite(fd, bytes.data() + at, count, static_cast<off_t>(at)),
              static_cast<ssize_t>(count));
  }
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(c.size)), 0);
  const off_t data_after = ::lseek(fd, static_cast<off_t>(to), SEEK_DATA);
  ::close(fd);
  if (data_after <= static_cast<off_t>(to)) GTEST_SKIP() << "the file system keeps no holes";

  const auto* image = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t expected = bytes.size();
  for (std::size_t d = bytes.size(); d-- > 0;) {
    if (model_titles(image + d, bytes.size() - d, bytes.size() - d) != 0) {
      expected = d;
      break;
    }
  }
  ASSERT_EQ(expected, c.directory_at);
  std_disk disk;
  no_image why;
  const taken_object<image_source> source = disk.open_image(path.c_str(), why);
  ASSERT_NE(source, nullptr);
  found_directory found;
  ASSERT_EQ(find_directory(*source, found), find_status::found);
  EXPECT_EQ(found.at, c.directory_at);
  EXPECT_EQ(found.title_count, static_cast<int>(c.tape_bytes.size()));
  EXPECT_EQ(std::memcmp(found.entries, directory.data(), directory.size()), 0);
}

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;

// Two titles in an image of 4 MiB, the second holding the tape data up to the end.
sparse_case two_titles(const char* name, std::uint64_t at, std::uint64_t stored_from,
                       std::uint64_t stored_to) {
  const std::uint64_t size = 4 * MiB;
  return {name,        size,     at, {100, static_cast<std::uint32_t>(size - at - 3 * 32 - 100)},
          stored_from, stored_to};
}

INSTANTIATE_TEST_SUITE_P(
    Directories, SparseImage,
    testing::Values(
        // The end entry's last 12 bytes are the first of a hole.
        two_titles("EndEntryRunsIntoAHole", 3 * 4096 - 3 * 32 + 12, 0, 3 * 4096),
        two_titles("HoleRightAfterTheEndEntry", 3 * 4096 - 3 * 32, 0, 3 * 4096),
        // After a hole of 2 MiB, eight of the search's blocks.
        two_titles("DirectoryAfterAHole", 2 * MiB, 2 * MiB - 4096, 2 * MiB + 8192),
        two_titles("DirectoryWhereAHoleEnds", 3 * MiB, 3 * MiB, 3 * MiB + 4096)),
    [](const testing::TestParamInfo<sparse_case>& info) { return std::string(info.param.name); });

}  // namespace
