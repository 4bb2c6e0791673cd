// The image writer over an in-memory disk: entry layout, and that every
// failure on the way discards the image instead of committing half of one.
#include "image/image_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "config/run_context.h"
#include "pack/pack.h"
#include "support/layout_image.h"
#include "support/memory_disk.h"
#include "support/workspace.h"

namespace {

// Packs a small configuration from a disk held in memory and compares the bytes written with what
// layout_image builds from the same inputs. two_titles makes the disk, pack_cfg runs the whole of
// pack over it, and a test then looks at the failure returned and at the disk's committed, image
// and outputs_open. The parameterised tests hand their flag to joins_whole. The key slot test
// leaves the configuration out and calls write_image with a context filled by hand.
const std::string core = pattern(300, 1);
const std::string ipl_rom = pattern(100, 2);
const std::string t1 = pattern(100, 3);
const std::string t2 = pattern(50, 4);
const std::string t3 = pattern(30, 5);

// The context ends with this call and callers format the failure afterwards, so a failure must not
// point into the context's paths.
failure pack_cfg(memory_disk& files) {
  auto context = std::make_unique<run_context>();
  return pack("cfg", files, *context);
}

memory_disk two_titles(bool joins_whole = false) {
  memory_disk files;
  files.joins_whole = joins_whole;
  files.files = {{"cfg",
                  "CORE: core\nIPLROM: rom\nTITLE: A\nTAPEIMG: t1\nTAPEIMG: t2\n"
                  "TITLE: B\nTAPEIMG: t3\n"},
                 {"core", core},
                 {"rom", ipl_rom},
                 {"t1", t1},
                 {"t2", t2},
                 {"t3", t3}};
  return files;
}

// Each case twice: with every file copied through the writer's buffer, and
// with whole files joined to the image by the disk, as the page's are.
class ImageWriterBothWays : public testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(CopiedOrJoined, ImageWriterBothWays, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Joined" : "Copied";
                         });

TEST_P(ImageWriterBothWays, LaysOutCoreRomDirectoryAndTapes) {
  memory_disk files = two_titles(GetParam());
  ASSERT_FALSE(pack_cfg(files));
  ASSERT_TRUE(files.committed);
  // Core and ROM take 400 bytes, the directory 96 (32 for each title and 32 to close it) and the
  // tapes 180: 676 bytes in all.
  EXPECT_EQ(files.image, layout_image(core, ipl_rom, {{"A", {t1, t2}}, {"B", {t3}}}));
  EXPECT_EQ(files.outputs_open, 0u);
}

TEST(ImageWriter, KeySlotsAreMaskThenF0PlusRow) {
  memory_disk files;
  files.files = {{"core", "C"}, {"rom", "R"}, {"tape", "T"}};
  auto context = std::make_unique<run_context>();
  std::strcpy(context->core_path, "core");
  std::strcpy(context->ipl_rom_path, "rom");
  // These sizes have to match the one-byte files, since an input that differs from its recorded
  // size is refused.
  context->core_size = context->ipl_rom_size = 1;
  title_record& title = context->catalogue.records[0];
  context->catalogue.current = 0;
  std::memcpy(title.name, "Keys", 4);
  title.tape_count = 1;
  std::strcpy(title.tape_paths[0], "tape");
  title.tape_sizes[0] = 1;
  context->tape_total = 1;
  title.key_row[slot_a] = 6;
  title.key_mask[slot_a] = 0x10;
  title.key_row[slot_r] = 0;
  title.key_mask[slot_r] = 0x02;
  title.key_row[slot_start] = 9;
  title.key_mask[slot_start] = 0x80;

  ASSERT_FALSE(write_image(*context, files));
  layout_title expected{"Keys", {"T"}};
  expected.keys[0] = {0x10, 0xF6};
  expected.keys[3] = {0x02, 0xF0};
  expected.keys[4] = {0x80, 0xF9};
  EXPECT_EQ(files.image, layout_image("C", "R", {expected}));
  // The 12 key bytes again, spelled out so that layout_image cannot hide a mistake it shares with
  // the writer. They follow one byte each of core and ROM, a 16-byte name and a 4-byte offset. A
  // slot without a key is mask 0 and F0. The length is given because the literal holds zero bytes.
  EXPECT_EQ(files.image.substr(2 + 20, 12),
            std::string("\x10\xF6\x00\xF0\x00\xF0\x02\xF0\x80\xF9\x00\xF0", 12));
}

TEST_P(ImageWriterBothWays, EveryFailedWriteDiscardsTheImage) {
  const std::size_t size = layout_image(core, ipl_rom, {{"A", {t1, t2}}, {"B", {t3}}}).size();
  // Limits 0 to 675 cut the 676-byte image short at each length in turn; a limit of 676 would let
  // all of it through.
  for (std::size_t limit = 0; limit < size; ++limit) {
    memory_disk files = two_titles(GetParam());
    files.write_limit = limit;
    EXPECT_EQ(pack_cfg(files).kind, failure_kind::cannot_write_output) << limit;
    EXPECT_FALSE(files.committed);
    EXPECT_EQ(files.outputs_open, 0u);
  }
}

TEST(ImageWriter, OutputThatCannotBeCreated) {
  memory_disk files = two_titles();
  files.refuse_create = true;
  EXPECT_EQ(format_message(pack_cfg(files)), "Cannot create an output file\n");
}

TEST_P(ImageWriterBothWays, InputsThatChangeBeforeTheirCopy) {
  const struct {
    const char* path;
    void (*change)(memory_disk& files, const std::string& path);
    std::string message;
  } cases[] = {
      {"t2", [](memory_disk& f, const std::string& p) { f.files.erase(p); }, "Cannot read 't2'\n"},
      {"t1", [](memory_disk& f, const std::string& p) { f.unreadable.insert(p); },
       "Cannot read 't1'\n"},
      {"t3", [](memory_disk& f, const std::string& p) { f.files[p] += "x"; },
       "'t3' changed while the image was being written\n"},
      {"rom", [](memory_disk& f, const std::string& p) { f.files[p].pop_back(); },
       "'rom' changed while the image was being written\n"},
      {"core", [](memory_disk& f, const std::string& p) { f.files[p] = "same size?"; },
       "'core' changed while the image was being written\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    memory_disk files = two_titles(GetParam());
    // The change comes after the sizes were recorded, just before the copy reads the file: t3 then
    // has 31 bytes instead of 30, the core 10 instead of 300. A file that is gone or unreadable by
    // then fails as a read instead.
    files.before_read = [&](const std::string& path) {
      if (path == c.path) c.change(files, path);
    };
    EXPECT_EQ(format_message(pack_cfg(files)), c.message);
    EXPECT_FALSE(files.committed);
    EXPECT_EQ(files.outputs_open, 0u);
  }
}

TEST(ImageWriter, FileTooLargeForMemory) {
  memory_disk files = two_titles();
  // Only the reported size is 2^62 bytes; the core's contents stay at 300.
  files.declared_sizes["core"] = std::uint64_t{1} << 62;
  EXPECT_EQ(format_message(pack_cfg(files)), "Not enough memory to copy 'core'\n");
  EXPECT_FALSE(files.committed);
}

}  // namespace
