// The unpacker's folder through the disk seam, written by its one writer in
// the search's pass and with --at: made whole or not at all. In memory,
// every step that can fail fails once, every read of the image fails once,
// a folder that appears at DIR during the run is refused at the rename, and
// a folder begun by a directory that a later one replaces is dropped; on the real disk, a sparse
// image's hole is written as its zeros, and an interrupt's removal after any step finds every file
// and the folder in the list of temporary paths, and leaves nothing.
#include "unpack/unpack_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/std_disk.h"
#include "platform/temporary_paths.h"
#include "support/layout_image.h"
#include "support/memory_disk.h"
#include "support/workspace.h"

namespace {

const std::string core = pattern(300, 1);
const std::string ipl_rom = pattern(100, 2);

// Two titles, the first of a tape that takes two writes of the copy.
std::string two_titles() {
  return layout_image(core, ipl_rom,
                      {{"First", {pattern((std::size_t{3} << 19) + 7, 3)}, {}},
                       {"Second", {pattern(50, 4), pattern(60, 5)}, {}}});
}

// Sixteen titles: with the core, the IPL ROM and QUENTARO.CFG, the most
// files a folder holds.
std::string sixteen_titles() {
  std::vector<layout_title> titles;
  for (unsigned k = 0; k < 16; ++k) {
    std::string name = "T";
    name += static_cast<char>('a' + k);
    titles.push_back({name, {pattern(40, k)}, {}});
  }
  return layout_image(core, ipl_rom, titles);
}

// The two ways the folder is written: in the search's pass, or after the
// position of the directory that the search finds is given, as --at gives it.
enum class way { at, one_pass };

std::string way_name(const testing::TestParamInfo<way>& info) {
  return info.param == way::one_pass ? "OnePass" : "At";
}

// Unpacks `image` with `given`, called cart.gba and core.bin, into `dir`.
failure unpack_by(disk& files, way by, image_source& image, image_source& given,
                  const std::string& dir, unpack_plan& plan) {
  std::uint64_t position = 0;
  if (by == way::at) {
    if (failure f =
            plan_unpack(image, nullptr, given_part::core, given, "core.bin", "cart.gba", plan)) {
      return f;
    }
    position = plan.directory.at;
  }
  return unpack_image(files, image, "cart.gba", by == way::at ? &position : nullptr,
                      given_part::core, given, "core.bin", dir, plan);
}

// Unpacks the image `image` with "core.bin", each in `from`, into `dir`.
failure unpack_into(disk& files, way by, const std::string& dir, unpack_plan& plan,
                    const std::string& from = "") {
  no_image why;
  const taken_object<image_source> image = files.open_image((from + "cart.gba").c_str(), why);
  const taken_object<image_source> given = files.open_image((from + "core.bin").c_str(), why);
  if (image == nullptr || given == nullptr) return {failure_kind::image_not_found};
  return unpack_by(files, by, *image, *given, dir, plan);
}

memory_disk disk_with(const std::string& image) {
  memory_disk files;
  files.files["cart.gba"] = image;
  files.files["core.bin"] = core;
  return files;
}

// What the folder must hold: each file of the plan, cut from the image.
std::map<std::string, std::string> expected_folder(const std::string& dir, const std::string& image,
                                                   const unpack_plan& plan) {
  std::map<std::string, std::string> files;
  const auto span = [&](const unpacked_file& f) {
    files[dir + "/" + f.name] =
        image.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.size));
  };
  span(plan.core);
  span(plan.ipl_rom);
  for (int k = 0; k < plan.directory.title_count; ++k) span(plan.tapes[k]);
  files[dir + "/QUENTARO.CFG"] = plan.config;
  return files;
}

class UnpackFolderSteps : public testing::TestWithParam<way> {};

TEST_P(UnpackFolderSteps, EveryStepThatFailsLeavesNothing) {
  const std::string image = two_titles();
  memory_disk whole = disk_with(image);
  const auto plan = std::make_unique<unpack_plan>();
  ASSERT_FALSE(unpack_into(whole, GetParam(), "out", *plan));
  std::map<std::string, std::string> expected = disk_with(image).files;
  expected.merge(expected_folder("out", image, *plan));
  EXPECT_EQ(whole.files, expected);
  EXPECT_EQ(whole.folders, std::set<std::string>{"out"});
  // The folder, five files each begun, written and finished, and the
  // commit; six more writes for the long tape, whose pieces end on each
  // 256 KiB from its start; in one pass, one more again: the search's first
  // block ends in it.
  ASSERT_EQ(whole.folder_steps, GetParam() == way::one_pass ? 24 : 23);

  for (int step = 1; step <= whole.folder_steps; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    memory_disk files = disk_with(image);
    const std::map<std::string, std::string> before = files.files;
    files.failing_folder_step = step;
    const failure f = unpack_into(files, GetParam(), "out", *plan);
    EXPECT_EQ(format_message(f),
              step == 1 ? "Cannot create the folder 'out'\n" : "Cannot write the folder 'out'\n");
    EXPECT_EQ(files.files, before);
    EXPECT_TRUE(files.folders.empty());
  }
}

// An image whose reads fail from the one numbered `failing_read` on, counted
// from 1 once `counting` is set.
class failing_image : public image_source {
 public:
  failing_image(image_source& inner, int failing_read) : inner_(inner), failing_(failing_read) {}
  std::uint64_t size() const override { return inner_.size(); }
  bool read(std::uint64_t offset, void* bytes, std::size_t count) override {
    if (counting && ++reads >= failing_) return false;
    return inner_.read(offset, bytes, count);
  }
  bool counting = false;
  int reads = 0;

 private:
  image_source& inner_;
  int failing_;
};

// Every read of the image fails once: in the one pass, from the search's
// first to the last of the copy; with --at, from the check of the
// position's directory to the last of the copy.
TEST_P(UnpackFolderSteps, ImageThatCannotBeReadLeavesNothing) {
  const std::string image = two_titles();
  int reads = 0;
  for (int read = 1; reads == 0 || read <= reads; ++read) {
    SCOPED_TRACE("read " + std::to_string(read));
    memory_disk files = disk_with(image);
    const std::map<std::string, std::string> before = files.files;
    const taken_object<image_source> inner = files.open_image("cart.gba");
    const taken_object<image_source> given = files.open_image("core.bin");
    // The first round counts the reads of a whole run.
    failing_image failing(*inner, reads == 0 ? INT32_MAX : read);
    const auto plan = std::make_unique<unpack_plan>();
    std::uint64_t position = 0;
    if (GetParam() == way::at) {
      ASSERT_FALSE(
          plan_unpack(*inner, nullptr, given_part::core, *given, "core.bin", "cart.gba", *plan));
      position = plan->directory.at;
    }
    failing.counting = true;
    const failure f =
        unpack_image(files, failing, "cart.gba", GetParam() == way::at ? &position : nullptr,
                     given_part::core, *given, "core.bin", "out", *plan);
    if (reads == 0) {
      ASSERT_FALSE(f);
      reads = failing.reads;
      read = 0;
      continue;
    }
    EXPECT_EQ(format_message(f), "Cannot read 'cart.gba'\n");
    // With --at nothing is read after the read that failed.
    if (GetParam() == way::at) {
      EXPECT_EQ(failing.reads, read);
    }
    EXPECT_EQ(files.files, before);
    EXPECT_TRUE(files.folders.empty());
  }
  // In one pass, the search's nine reads (its first block, then blocks
  // counted from the long tape's start, the last ending where that tape
  // ends, then the short tape), and the core compared with the given one.
  // With --at, the directory and the core compared, then the copy: the
  // core, the IPL ROM, the directory's own bytes, seven pieces of the long
  // tape and the short tape.
  EXPECT_EQ(reads, GetParam() == way::one_pass ? 10 : 13);
}

TEST_P(UnpackFolderSteps, FolderThatAppearsAtDirDuringTheRunIsRefusedAtTheRename) {
  memory_disk files = disk_with(two_titles());
  const std::map<std::string, std::string> before = files.files;
  files.before_folder_commit = [&] { files.folders.insert("out"); };
  const auto plan = std::make_unique<unpack_plan>();
  EXPECT_EQ(format_message(unpack_into(files, GetParam(), "out", *plan)), "'out' already exists\n");
  EXPECT_EQ(files.files, before);  // nothing of ours in it, nor beside it
  EXPECT_EQ(files.folders, std::set<std::string>{"out"});
}

TEST_P(UnpackFolderSteps, DirTakenBeforeTheRunIsRefusedBeforeAnythingIsMade) {
  for (const char* dir : {"out", "out/", "out//"}) {
    SCOPED_TRACE(dir);
    for (const bool folder : {false, true}) {
      memory_disk files = disk_with(two_titles());
      if (folder) {
        files.folders.insert("out");
      } else {
        files.files["out"] = "a file";
      }
      const std::map<std::string, std::string> before = files.files;
      const auto plan = std::make_unique<unpack_plan>();
      EXPECT_EQ(format_message(unpack_into(files, GetParam(), dir, *plan)),
                "'" + std::string(dir) + "' already exists\n");
      EXPECT_EQ(files.folder_steps, 0);
      EXPECT_EQ(files.files, before);
    }
  }
}

// The last tape is itself an image packed with the same core, whose
// directory the search finds last: the folder begun by the first one found
// is dropped, and the one written holds the inner image's split.
TEST_P(UnpackFolderSteps, FolderBegunByADirectoryThatALaterOneReplacesIsDropped) {
  const std::string inner = layout_image(core, pattern(200, 9), {{"Inner", {"tape"}, {}}});
  const std::string image =
      layout_image(core, ipl_rom, {{"First", {"a"}, {}}, {"Last", {inner}, {}}});
  memory_disk files = disk_with(image);
  const auto plan = std::make_unique<unpack_plan>();
  ASSERT_EQ(format_message(unpack_into(files, GetParam(), "out", *plan)), "");
  // The outer directory of 3 entries and the first tape's byte before the inner image.
  const std::size_t inner_at = core.size() + ipl_rom.size() + 3 * 32 + 1;
  EXPECT_EQ(plan->directory.at, inner_at + core.size() + 200);
  std::map<std::string, std::string> expected = disk_with(image).files;
  expected.merge(expected_folder("out", image, *plan));
  EXPECT_EQ(files.files, expected);
  EXPECT_EQ(files.folders, std::set<std::string>{"out"});
}

// A sparse image, a hole of 3 MiB in its last tape: the search passes over
// the hole, and the folder holds its zeros all the same.
TEST_P(UnpackFolderSteps, SparseImageIsWrittenWhole) {
  const std::string last =
      pattern(100, 6) + std::string(std::size_t{3} << 20, '\0') + pattern(100, 7);
  const std::string image =
      layout_image(core, ipl_rom, {{"First", {"a"}, {}}, {"Last", {last}, {}}});
  workspace ws;
  ws.write("cart.gba", image.substr(0, image.size() - (std::size_t{3} << 20) - 100));
  std::filesystem::resize_file(ws.path("cart.gba"), image.size() - 100);
  std::ofstream(ws.path("cart.gba"), std::ios::binary | std::ios::app)
      << image.substr(image.size() - 100);
  ws.write("core.bin", core);
  ASSERT_EQ(ws.read("cart.gba"), image);
  std_disk files;
  const auto plan = std::make_unique<unpack_plan>();
  ASSERT_EQ(format_message(unpack_into(files, GetParam(), ws.path("out"), *plan, ws.dir() + "/")),
            "");
  for (const auto& [path, bytes] : expected_folder("out", image, *plan)) {
    EXPECT_EQ(ws.read(path), bytes) << path;
  }
  EXPECT_EQ(ws.entries(), (std::vector<std::string>{"cart.gba", "core.bin", "out"}));
}

INSTANTIATE_TEST_SUITE_P(Ways, UnpackFolderSteps, testing::Values(way::at, way::one_pass),
                         way_name);

// The real disk's folder, with an interrupt's removal run after the step
// numbered `interrupted_at`, as the handler would: it must leave nothing.
class interrupted_folder : public output_folder {
 public:
  interrupted_folder(taken_object<output_folder> inner, std::function<void()> step)
      : inner_(std::move(inner)), step_(std::move(step)) {}
  bool create_file(const char* name) override { return after(inner_->create_file(name)); }
  bool write(const void* bytes, std::size_t size) override {
    return after(inner_->write(bytes, size));
  }
  bool close_file() override { return after(inner_->close_file()); }
  bool commit() override {
    step_();  // just before the rename
    return inner_->commit();
  }

 private:
  bool after(bool done) {
    step_();
    return done;
  }
  taken_object<output_folder> inner_;
  std::function<void()> step_;
};

class interrupting_disk : public std_disk {
 public:
  interrupting_disk(const workspace& ws, int interrupted_at) : ws_(ws), at_(interrupted_at) {}

  taken_object<output_folder> create_folder(const char* path) override {
    taken_object<output_folder> real = std_disk::create_folder(path);
    if (real == nullptr) return nullptr;
    step();
    return take_object<interrupted_folder>(std::move(real), [this] { step(); });
  }

  int steps = 0;
  bool interrupted = false;
  std::vector<std::string> entries_then;  // what the removal left in the workspace

 private:
  void step() {
    if (++steps != at_) return;
    remove_temporaries();
    interrupted = true;
    entries_then = ws_.entries();
  }
  const workspace& ws_;
  int at_;
};

class UnpackFolderInterrupted : public testing::TestWithParam<way> {};

TEST_P(UnpackFolderInterrupted, AfterAnyStepEveryFileAndTheFolderAreRemoved) {
  const std::string image = sixteen_titles();
  int steps = 0;
  {
    workspace ws;
    ws.write("cart.gba", image);
    ws.write("core.bin", core);
    interrupting_disk files(ws, 0);
    const auto plan = std::make_unique<unpack_plan>();
    ASSERT_EQ(format_message(unpack_into(files, GetParam(), ws.path("out"), *plan, ws.dir() + "/")),
              "");
    EXPECT_EQ(ws.entries(), (std::vector<std::string>{"cart.gba", "core.bin", "out"}));
    steps = files.steps;
  }
  // The folder, 19 files each begun, written and finished, and the commit.
  ASSERT_EQ(steps, 59);
  for (int step = 1; step <= steps; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    workspace ws;
    ws.write("cart.gba", image);
    ws.write("core.bin", core);
    const std::vector<std::string> before = ws.entries();
    interrupting_disk files(ws, step);
    const auto plan = std::make_unique<unpack_plan>();
    // The run goes on here, where the handler would have ended it, and fails.
    EXPECT_TRUE(unpack_into(files, GetParam(), ws.path("out"), *plan, ws.dir() + "/"));
    ASSERT_TRUE(files.interrupted);
    EXPECT_EQ(files.entries_then, before);
    EXPECT_EQ(ws.entries(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, UnpackFolderInterrupted, testing::Values(way::at, way::one_pass),
                         way_name);

}  // namespace
