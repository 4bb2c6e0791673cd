// The unpacker's folder through the disk seam: made whole or not at all. In
// memory, every step that can fail fails once, and a folder that appears at
// DIR during the run is refused at the rename; on the real disk, an
// interrupt's removal after any step finds every file and the folder in the
// list of temporary paths, and leaves nothing.
#include "unpack/unpack_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/temporary_paths.h"
#include "platform/std_disk.h"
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

// Unpacks "cart.gba" with "core.bin", each in `from`, into `dir`.
failure unpack_into(disk& files, const std::string& dir, unpack_plan& plan,
                    const std::string& from = "") {
  const taken_object<image_source> image = files.open_image((from + "cart.gba").c_str());
  const taken_object<image_source> given = files.open_image((from + "core.bin").c_str());
  if (image == nullptr || given == nullptr) return {failure_kind::image_not_found};
  if (failure f =
          plan_unpack(*image, nullptr, given_part::core, *given, "core.bin", "cart.gba", plan)) {
    return f;
  }
  return write_unpacked_folder(files, *image, "cart.gba", plan, dir);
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

TEST(UnpackFolderSteps, EveryStepThatFailsLeavesNothing) {
  const std::string image = two_titles();
  memory_disk whole = disk_with(image);
  const auto plan = std::make_unique<unpack_plan>();
  ASSERT_FALSE(unpack_into(whole, "out", *plan));
  std::map<std::string, std::string> expected = disk_with(image).files;
  expected.merge(expected_folder("out", image, *plan));
  EXPECT_EQ(whole.files, expected);
  EXPECT_EQ(whole.folders, std::set<std::string>{"out"});
  // The folder, five files each begun, written and finished, one more write
  // for the long tape, and the commit.
  ASSERT_EQ(whole.folder_steps, 18);

  for (int step = 1; step <= whole.folder_steps; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    memory_disk files = disk_with(image);
    const std::map<std::string, std::string> before = files.files;
    files.failing_folder_step = step;
    const failure f = unpack_into(files, "out", *plan);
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

TEST(UnpackFolderSteps, ImageThatCannotBeReadDuringTheCopyLeavesNothing) {
  const std::string image = two_titles();
  // The core, the IPL ROM, two reads of the long tape and one of the other.
  for (int read = 1; read <= 5; ++read) {
    SCOPED_TRACE("read " + std::to_string(read));
    memory_disk files = disk_with(image);
    const std::map<std::string, std::string> before = files.files;
    const taken_object<image_source> inner = files.open_image("cart.gba");
    const taken_object<image_source> given = files.open_image("core.bin");
    failing_image failing(*inner, read);
    const auto plan = std::make_unique<unpack_plan>();
    ASSERT_FALSE(
        plan_unpack(failing, nullptr, given_part::core, *given, "core.bin", "cart.gba", *plan));
    failing.counting = true;
    EXPECT_EQ(format_message(write_unpacked_folder(files, failing, "cart.gba", *plan, "out")),
              "Cannot read 'cart.gba'\n");
    EXPECT_EQ(failing.reads, read);
    EXPECT_EQ(files.files, before);
    EXPECT_TRUE(files.folders.empty());
  }
}

TEST(UnpackFolderSteps, FolderThatAppearsAtDirDuringTheRunIsRefusedAtTheRename) {
  memory_disk files = disk_with(two_titles());
  const std::map<std::string, std::string> before = files.files;
  files.before_folder_commit = [&] { files.folders.insert("out"); };
  const auto plan = std::make_unique<unpack_plan>();
  EXPECT_EQ(format_message(unpack_into(files, "out", *plan)), "'out' already exists\n");
  EXPECT_EQ(files.files, before);  // nothing of ours in it, nor beside it
  EXPECT_EQ(files.folders, std::set<std::string>{"out"});
}

TEST(UnpackFolderSteps, DirTakenBeforeTheRunIsRefusedBeforeAnythingIsMade) {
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
      EXPECT_EQ(format_message(unpack_into(files, dir, *plan)),
                "'" + std::string(dir) + "' already exists\n");
      EXPECT_EQ(files.folder_steps, 0);
      EXPECT_EQ(files.files, before);
    }
  }
}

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

TEST(UnpackFolderInterrupted, AfterAnyStepEveryFileAndTheFolderAreRemoved) {
  const std::string image = sixteen_titles();
  int steps = 0;
  {
    workspace ws;
    ws.write("cart.gba", image);
    ws.write("core.bin", core);
    interrupting_disk files(ws, 0);
    const auto plan = std::make_unique<unpack_plan>();
    ASSERT_EQ(format_message(unpack_into(files, ws.path("out"), *plan, ws.dir() + "/")), "");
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
    EXPECT_TRUE(unpack_into(files, ws.path("out"), *plan, ws.dir() + "/"));
    ASSERT_TRUE(files.interrupted);
    EXPECT_EQ(files.entries_then, before);
    EXPECT_EQ(ws.entries(), before);
  }
}

}  // namespace
