// What the packer does when the disk lets it down: failed writes, an output
// that cannot be created, a link at the image's name to what it may not
// replace, inputs that change or vanish before they are copied, sizes past
// the directory's range, and memory that cannot be had. Each run ends with
// one message, status 255, any earlier image untouched and no file left
// behind; or, interrupted, by its signal and with no file left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/layout_image.h"
#include "support/long_copy.h"
#include "support/tool_paths.h"

namespace fs = std::filesystem;

namespace {

const std::string two_titles =
    core_and_ipl_rom + "TITLE: A\nTAPEIMG: t1\nTAPEIMG: t2\nTITLE: B\nTAPEIMG: t3\n";

TEST(PackOutput, FailedWritesLeaveTheOldImageAndNoTemporaryFile) {
  // The image is 300 + 100 bytes of core and ROM, 96 of directory, 180 of tapes.
  const std::uint64_t limits[] = {1, 299, 350, 401, 470, 497, 600, 675};
  for (const std::uint64_t limit : limits) {
    SCOPED_TRACE("file size limit " + std::to_string(limit));
    workspace ws;
    standard_inputs().write_to(ws);
    ws.write("QUENTARO.CFG", two_titles);
    ws.write("QUENTARO.GBA", "the image of last month");
    run_options options;
    options.file_size_limit = limit;
    expect_refused(ws, "Cannot write the output file\n", [&] { return pack_in(ws, {}, options); });
    EXPECT_EQ(ws.read("QUENTARO.GBA"), "the image of last month");
  }
}

TEST(PackOutput, LimitOfExactlyTheImageSizeIsEnough) {
  workspace ws;
  const standard_inputs in;
  in.write_to(ws);
  ws.write("QUENTARO.CFG", two_titles);
  run_options options;
  options.file_size_limit = 676;
  const run_result run = pack_in(ws, {}, options);
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(ws.read("QUENTARO.GBA"),
            layout_image(in.core, in.ipl_rom, {{"A", {in.t1, in.t2}}, {"B", {in.t3}}}));
}

TEST(PackOutput, DirectoryWhereNothingCanBeCreated) {
  // A working directory that has been removed refuses new files even to root.
  workspace inputs;
  standard_inputs().write_to(inputs);
  inputs.write("QUENTARO.CFG", "CORE: " + inputs.path("core.bin") +
                                   "\nIPLROM: " + inputs.path("ipl.rom") +
                                   "\nTITLE: A\nTAPEIMG: " + inputs.path("t1") + "\n");
  const std::string gone = inputs.path("gone");
  fs::create_directory(gone);
  run_options options;
  options.cwd = gone;
  options.remove_cwd = true;
  // The folder the run was to write in is gone: there is no "before" to keep.
  const run_result run = run_tool(pack_program, {inputs.path("QUENTARO.CFG")}, options);
  EXPECT_EQ(run.err, "Cannot create an output file\n");
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out, "");
}

TEST(PackOutput, ImageNameTakenByADirectory) {
  workspace ws;
  standard_inputs().write_to(ws);
  ws.write("QUENTARO.CFG", two_titles);
  fs::create_directory(ws.path("QUENTARO.GBA"));
  ws.write("QUENTARO.GBA/keep", "x");
  expect_refused(ws, "Cannot write the output file\n", [&] { return pack_in(ws); });
  EXPECT_EQ(ws.read("QUENTARO.GBA/keep"), "x");
}

TEST(PackOutput, ImageReachedThroughALinkIsReplacedWhereItLives) {
  workspace ws;
  const standard_inputs in;
  in.write_to(ws);
  fs::create_directory(ws.path("cart"));
  ws.write("cart/image.gba", "old");
  fs::create_symlink("cart/image.gba", ws.path("QUENTARO.GBA"));
  ws.write("QUENTARO.CFG", core_and_ipl_rom + "TITLE: A\nTAPEIMG: t1\n");
  const std::vector<std::string> before = ws.entries();

  const run_result run = pack_in(ws);

  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_symlink(ws.path("QUENTARO.GBA")));
  EXPECT_EQ(ws.read("cart/image.gba"), layout_image(in.core, in.ipl_rom, {{"A", {in.t1}}}));
  EXPECT_EQ(ws.entries(), before);
  EXPECT_EQ(fs::directory_iterator(ws.path("cart"))->path().filename(), "image.gba");
  EXPECT_EQ(std::distance(fs::directory_iterator(ws.path("cart")), fs::directory_iterator()), 1);
}

TEST(PackOutput, LinkToAnImageNotYetThereIsFollowed) {
  workspace ws;
  const standard_inputs in;
  in.write_to(ws);
  fs::create_directory(ws.path("cart"));
  fs::create_symlink("cart/new.gba", ws.path("QUENTARO.GBA"));
  ws.write("QUENTARO.CFG", core_and_ipl_rom + "TITLE: A\nTAPEIMG: t1\n");
  ASSERT_EQ(pack_in(ws).status, 0);
  EXPECT_TRUE(fs::is_symlink(ws.path("QUENTARO.GBA")));
  EXPECT_EQ(ws.read("cart/new.gba"), layout_image(in.core, in.ipl_rom, {{"A", {in.t1}}}));
}

// A symbolic link at the image's name to what it must not replace. `make`
// puts that in place and gives the link's target, or "" when this system
// will not let the test make it.
struct image_link {
  const char* name;
  std::string (*make)(const workspace& ws);
};

const image_link image_links[] = {
    {"ToTheConfiguration", [](const workspace&) -> std::string { return "QUENTARO.CFG"; }},
    {"ToTheCore", [](const workspace&) -> std::string { return "core.bin"; }},
    {"ToTheIplRom", [](const workspace&) -> std::string { return "ipl.rom"; }},
    {"ToATape", [](const workspace&) -> std::string { return "t2"; }},
    {"ToALinkToATape",
     [](const workspace& ws) -> std::string {
       fs::create_symlink("t3", ws.path("second-link"));
       return "second-link";
     }},
    // Known by identity, whatever its name.
    {"ToAHardLinkOfATape",
     [](const workspace& ws) -> std::string {
       fs::create_hard_link(ws.path("t1"), ws.path("also-t1"));
       return "also-t1";
     }},
    {"ToTheConfigurationByItsFullPath",
     [](const workspace& ws) -> std::string { return ws.path("QUENTARO.CFG"); }},
    {"ToAFifo",
     [](const workspace& ws) -> std::string {
       return mkfifo(ws.path("fifo").c_str(), 0644) == 0 ? "fifo" : "";
     }},
    // A null device of the test's own, so that nothing of the system's own is at stake.
    {"ToADevice",
     [](const workspace& ws) -> std::string {
       return mknod(ws.path("device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? "device" : "";
     }},
    {"ToADirectory",
     [](const workspace& ws) -> std::string {
       fs::create_directory(ws.path("folder"));
       return "folder";
     }},
    {"ToItself", [](const workspace&) -> std::string { return "QUENTARO.GBA"; }},
};

class PackThroughALink : public with_inputs<testing::TestWithParam<image_link>> {};

// The run is refused once the image is written, and every file stays as it
// was: the inputs, the link and what it leads to.
TEST_P(PackThroughALink, IsRefusedAndChangesNothing) {
  const std::string target = GetParam().make(ws);
  if (target.empty()) GTEST_SKIP() << "cannot make one here (mknod needs privilege)";
  fs::create_symlink(target, ws.path("QUENTARO.GBA"));
  ws.write("QUENTARO.CFG", two_titles);
  expect_refused(ws, "Cannot write the output file\n", [&] { return pack_in(ws); });
}

INSTANTIATE_TEST_SUITE_P(ImageLinks, PackThroughALink, testing::ValuesIn(image_links),
                         [](const testing::TestParamInfo<image_link>& info) {
                           return std::string(info.param.name);
                         });

TEST(PackOutput, OldImageCanBeATapeOfTheNewOne) {
  // The old image is read whole before the new one takes its name.
  workspace ws;
  const standard_inputs in;
  in.write_to(ws);
  ws.write("QUENTARO.GBA", "previous image");
  ws.write("QUENTARO.CFG", core_and_ipl_rom + "TITLE: Old\nTAPEIMG: QUENTARO.GBA\n");
  const run_result run = pack_in(ws);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ws.read("QUENTARO.GBA"),
            layout_image(in.core, in.ipl_rom, {{"Old", {"previous image"}}}));
}

// Runs the packer on a configuration fed through a pipe; once it has read
// every line and waits for the end, `meddle` changes the disk under it.
template <typename Meddle>
run_result pack_then_meddle(const workspace& ws, const std::string& config, Meddle meddle) {
  run_options options;
  options.cwd = ws.dir();
  options.stdin_pipe = true;
  options.time_limit_seconds = 20;  // a copy that waits on a FIFO would hang for ever
  tool_process process(pack_program, {"/dev/stdin"}, options);
  process.write_stdin(config);
  if (!process.wait_until_reading_stdin()) return {};
  meddle();
  return process.finish();
}

struct meddling {
  const char* name;
  void (*meddle)(const workspace& ws);
  std::string message;
};

const meddling meddlings[] = {
    {"TapeRemoved", [](const workspace& ws) { fs::remove(ws.path("t2")); }, "Cannot read 't2'\n"},
    {"TapeShrunk", [](const workspace& ws) { fs::resize_file(ws.path("t2"), 49); },
     "'t2' changed while the image was being written\n"},
    {"TapeGrown", [](const workspace& ws) { fs::resize_file(ws.path("t3"), 31); },
     "'t3' changed while the image was being written\n"},
    {"TapeReplacedByDirectory",
     [](const workspace& ws) {
       fs::remove(ws.path("t1"));
       fs::create_directory(ws.path("t1"));
     },
     "'t1' changed while the image was being written\n"},
    // Opened without waiting for a writer, and refused for what it is.
    {"TapeReplacedByFifo",
     [](const workspace& ws) {
       fs::remove(ws.path("t2"));
       mkfifo(ws.path("t2").c_str(), 0644);
     },
     "'t2' changed while the image was being written\n"},
    {"TapeReplacedByLinkToDevice",
     [](const workspace& ws) {
       fs::remove(ws.path("t3"));
       fs::create_symlink("/dev/zero", ws.path("t3"));
     },
     "'t3' changed while the image was being written\n"},
    {"RomChanged", [](const workspace& ws) { ws.write("ipl.rom", "shorter"); },
     "'ipl.rom' changed while the image was being written\n"},
    {"CoreRemovedBeforeTheEnd", [](const workspace& ws) { fs::remove(ws.path("core.bin")); },
     "Emulator core file 'core.bin' was not found\n"},
};

TEST(PackInputs, ChangedBetweenReadingAndCopying) {
  for (const meddling& m : meddlings) {
    SCOPED_TRACE(m.name);
    workspace ws;
    standard_inputs().write_to(ws);
    ws.write("QUENTARO.GBA", "old");
    const run_result run = pack_then_meddle(ws, two_titles, [&] { m.meddle(ws); });
    if (run.status == -1) GTEST_SKIP() << "cannot see the child wait on its pipe here";
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.err, m.message);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(ws.read("QUENTARO.GBA"), "old");
    for (const std::string& name : ws.entries()) EXPECT_EQ(name.find(".tmp"), std::string::npos);
  }
}

// Interrupted during the copy, the packer removes its temporary file and
// ends by the signal, as a shell expects.
TEST(PackInterrupted, RemovesItsTemporaryFileAndEndsByTheSignal) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    SCOPED_TRACE("signal " + std::to_string(signal_number));
    workspace ws;
    standard_inputs().write_to(ws);
    const interrupted_copy copy = interrupt_long_copy(ws, signal_number);
    ASSERT_TRUE(copy.was_copying);
    EXPECT_EQ(copy.run.status, 128 + signal_number);
    EXPECT_EQ(copy.run.err, "");
    EXPECT_EQ(ws.entries(), copy.before);
    EXPECT_EQ(ws.read("QUENTARO.GBA"), image_before_the_copy);
  }
}

// Whether the file begins with `head` and holds only zeros after it, up to
// `size` bytes in all.
bool head_then_zeros(const std::string& path, const std::string& head, std::uint64_t size) {
  std::error_code error;
  if (fs::file_size(path, error) != size) return false;
  std::ifstream in(path, std::ios::binary);
  std::string start(head.size(), '\0');
  if (!in.read(start.data(), static_cast<std::streamsize>(start.size())) || start != head) {
    return false;
  }
  std::vector<char> piece(1 << 20);
  while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
    const auto end = piece.begin() + in.gcount();
    if (std::any_of(piece.begin(), end, [](char c) { return c != 0; })) return false;
  }
  return true;
}

// A signal that the caller ignores (nohup, `trap '' TERM`, a script's
// background job, SIGPIPE ignored) stays ignored: sent during the copy, it
// leaves the run to finish its image.
TEST(PackInterrupted, SignalIgnoredFromTheStartChangesNothing) {
  const standard_inputs in;
  const std::uint32_t tapes = std::uint32_t{7} << 28;  // the copy's seven sparse tapes
  std::string head =
      in.core + in.ipl_rom + std::string("Big", 3) + std::string(13, '\0') + le32(64);
  for (int slot = 0; slot < 6; ++slot) head += std::string("\x00\xF0", 2);
  head += std::string(16, '\0') + le32(64 + tapes) + std::string(12, '\0');
  for (const int signal_number : {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGPIPE}) {
    SCOPED_TRACE("signal " + std::to_string(signal_number));
    workspace ws;
    in.write_to(ws);
    const interrupted_copy copy = interrupt_long_copy(ws, signal_number, {signal_number});
    ASSERT_TRUE(copy.was_copying);
    EXPECT_EQ(copy.run.err, "");
    ASSERT_EQ(copy.run.status, 0);
    EXPECT_EQ(ws.entries(), copy.before);
    EXPECT_TRUE(head_then_zeros(ws.path("QUENTARO.GBA"), head, head.size() + tapes));
  }
}

// A tape cut short by another program while the packer copies it: beneath
// the view that the copy writes from, or between two of its copies. Wherever
// it falls, the tape has changed, and the run never ends by a signal (SIGBUS).
TEST(PackInputs, TapeCutShortWhileItIsCopied) {
  for (const std::uint64_t cut_to :
       {std::uint64_t{0}, std::uint64_t{100}, std::uint64_t{1} << 20}) {
    SCOPED_TRACE("cut to " + std::to_string(cut_to) + " bytes");
    workspace ws;
    standard_inputs().write_to(ws);
    const interrupted_copy copy = meddle_in_long_copy(
        ws, {}, [&](tool_process&) { fs::resize_file(ws.path("big"), cut_to); });
    ASSERT_TRUE(copy.was_copying);
    if (copy.run.status == 0) GTEST_SKIP() << "the copy was over before the tape was cut";
    EXPECT_EQ(copy.run.err, "'big' changed while the image was being written\n");
    EXPECT_EQ(copy.run.status, 255);
    EXPECT_EQ(ws.entries(), copy.before);
    EXPECT_EQ(ws.read("QUENTARO.GBA"), image_before_the_copy);
  }
}

TEST(PackInputs, FileThatReadsShorterThanItsSize) {
  // Files of the kernel's attribute system report a page as their size and
  // hold a few bytes: the directory would be wrong, so the copy refuses.
  const char* attribute = "/sys/devices/system/cpu/online";
  std::error_code error;
  if (!fs::is_regular_file(attribute, error) || fs::file_size(attribute, error) <= 16) {
    GTEST_SKIP() << "no attribute file here";
  }
  workspace ws;
  standard_inputs().write_to(ws);
  ws.write("QUENTARO.CFG", core_and_ipl_rom + "TITLE: A\nTAPEIMG: " + attribute + "\n");
  expect_refused(ws, std::string("'") + attribute + "' changed while the image was being written\n",
                 [&] { return pack_in(ws); });
}

void make_sparse(const workspace& ws, const std::string& name, std::uint64_t size) {
  ws.write(name, "");
  fs::resize_file(ws.path(name), size);
}

TEST(PackInputs, TapeTotalStaysWithinTheDirectoryRange) {
  workspace ws;
  standard_inputs().write_to(ws);
  make_sparse(ws, "fills-the-range", 2147483647);
  make_sparse(ws, "past-the-range", 2147483648);
  const std::string title = core_and_ipl_rom + "TITLE: A\n";
  const struct {
    std::string config;
    std::string message;
  } cases[] = {
      {title + "TAPEIMG: fills-the-range\nTAPEIMG: t3\n", "5: Too much tape image data\n"},
      {title + "TAPEIMG: t3\nTAPEIMG: fills-the-range\n", "5: Too much tape image data\n"},
      {title + "TAPEIMG: past-the-range\n", "4: Too much tape image data\n"},
      {title + "TAPEIMG: fills-the-range\nTAPEIMG: missing\n", "5: Cannot find 'missing'\n"},
      // The whole range itself is accepted: the run gets as far as the
      // end-of-file checks.
      {"IPLROM: ipl.rom\nTITLE: A\nTAPEIMG: fills-the-range\n",
       "Emulator core file 'QUENTARO.BIN' was not found\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    ws.write("QUENTARO.CFG", c.config);
    expect_refused(ws, c.message, [&] { return pack_in(ws); });
  }
}

TEST(PackInputs, NoMemoryForAWholeFile) {
  workspace ws;
  standard_inputs().write_to(ws);
  make_sparse(ws, "huge-core", std::uint64_t{1} << 30);
  ws.write("QUENTARO.CFG", "CORE: huge-core\nIPLROM: ipl.rom\nTITLE: A\nTAPEIMG: t1\n");
  run_options options;
#if defined(QUENTARO_SANITIZED)
  options.environment = {"ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=256"};
#else
  options.address_space_limit = std::uint64_t{256} << 20;
#endif
  expect_refused(ws, "Not enough memory to copy 'huge-core'\n", [&] {
    run_result run = pack_in(ws, {}, options);
#if defined(QUENTARO_SANITIZED)
    // The sanitizer's allocator warns before it gives back null.
    const std::string warning = "AddressSanitizer failed to allocate";
    if (run.err.find(warning) != std::string::npos) run.err.erase(0, run.err.find('\n') + 1);
#endif
    return run;
  });
}

}  // namespace
