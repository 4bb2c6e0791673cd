// The unpacking rules over images in memory: the configuration written for
// an image, how the front is split, and which stored names no line can give.
#include "unpack/unpack_plan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/run_context.h"
#include "format/key_names.h"
#include "pack/pack.h"
#include "support/layout_image.h"
#include "support/memory_disk.h"
#include "support/workspace.h"

namespace {

// An image that holds its own copy of the bytes.
class bytes_image : public image_source {
 public:
  // The bytes are taken by value and moved into the member, so a caller may pass a temporary
  // without the image pointing at freed memory.
  explicit bytes_image(std::string bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t size() const override { return bytes_.size(); }
  bool read(std::uint64_t offset, void* out, std::size_t count) override {
    // The offset is checked first, so the subtraction after it cannot wrap below zero, and no sum
    // of offset and count is formed that could overflow. A read that would run past the end fails
    // whole and leaves out untouched; reading 0 bytes exactly at the end succeeds.
    if (offset > bytes_.size() || count > bytes_.size() - offset) return false;
    std::memcpy(out, bytes_.data() + offset, count);
    return true;
  }

 private:
  std::string bytes_;
};

// 300 bytes of core and the 100 of ipl_rom below put the directory of these images at byte 400.
// The literal offsets in the tests (399, 400, 400 + 32, 400 + 96) all rest on these two sizes, so
// change them together.
const std::string core = pattern(300, 1);

// Flipping the lowest bit makes exactly one byte differ, whatever its value was. The index must
// lie inside the string.
std::string flipped(std::string bytes, std::size_t at) {
  bytes[at] = static_cast<char>(bytes[at] ^ 1);
  return bytes;
}
const std::string ipl_rom = pattern(100, 2);

// Runs plan_unpack over two images in memory. The names are fixed: "mine" stands for the given
// part and "cart.gba" for the image, and the expected messages quote them. With no position given,
// the null pointer leaves the directory to be searched for.
failure plan_of(const std::string& image_bytes, given_part which, const std::string& given_bytes,
                unpack_plan& plan, const std::uint64_t* at = nullptr) {
  bytes_image image(image_bytes);
  bytes_image given(given_bytes);
  return plan_unpack(image, at, which, given, "mine", "cart.gba", plan);
}

// The first title has two tape blocks and the second has one, which shows that a title's blocks
// come out as one joined span and that the next title's span starts where it ends.
TEST(UnpackPlan, ConfigurationAndSpansOfEveryFile) {
  layout_title demo{"Demo", {pattern(100, 3), pattern(50, 4)}, {}};
  // A key is a mask followed by 0xF0 plus the row, so {0x10, 0xF6} is mask 0x10 in row 6. Slot 0
  // is written as the A line, slot 3 as R and slot 4 as START; slots left unset get no line.
  demo.keys[0] = {0x10, 0xF6};  // SPACE
  demo.keys[4] = {0x80, 0xF9};  // F1
  layout_title colon{"Colon", {pattern(30, 5)}, {}};
  colon.keys[3] = {0x02, 0xF0};  // :
  const std::string image = layout_image(core, ipl_rom, {demo, colon});

  // Either part must lead to the same plan: the other one is whatever remains of the 400 bytes
  // before the directory.
  for (const given_part which : {given_part::core, given_part::ipl_rom}) {
    unpack_plan plan;
    const failure f = plan_of(image, which, which == given_part::core ? core : ipl_rom, plan);
    ASSERT_FALSE(f) << format_message(f);
    EXPECT_EQ(plan.config,
              "# Unpacked from 'cart.gba'\n"
              "CORE:    core.bin\n"
              "IPLROM:  ipl.rom\n"
              "\n"
              "TITLE:   Demo\n"
              "TAPEIMG: title01.tape\n"
              "A:       SPACE\n"
              "START:   F1\n"
              "\n"
              "TITLE:   Colon\n"
              "TAPEIMG: title02.tape\n"
              "R:       :\n");
    EXPECT_EQ(plan.core.offset, 0u);
    EXPECT_EQ(plan.core.size, 300u);
    EXPECT_EQ(plan.ipl_rom.offset, 300u);
    EXPECT_EQ(plan.ipl_rom.size, 100u);
    EXPECT_EQ(plan.tapes[0].name, "title01.tape");
    // An entry takes 32 bytes, and an end entry follows the two titles, so the directory is 3 * 32
    // = 96 bytes long and the first tape starts at 496.
    EXPECT_EQ(plan.tapes[0].offset, 400u + 96);
    EXPECT_EQ(plan.tapes[0].size, 150u);
    EXPECT_EQ(plan.tapes[1].name, "title02.tape");
    // The first title's 100 + 50 tape bytes come before this one, so it starts at 400 + 96 + 150 =
    // 646.
    EXPECT_EQ(plan.tapes[1].offset, 400u + 96 + 150);
    EXPECT_EQ(plan.tapes[1].size, 30u);
  }
}

TEST(UnpackPlan, SixteenByteNameEndingInWhitespaceGetsAByteToCut) {
  // The twelve letters and spaces plus four whitespace bytes fill all 16 bytes of the name field.
  // Only a full name can be kept this way: the added "." is the 17th byte and is cut when packed.
  const std::string image = layout_image(core, ipl_rom, {{"Twelve bytes \t \v", {"x"}, {}}});
  unpack_plan plan;
  ASSERT_FALSE(plan_of(image, given_part::core, core, plan));
  EXPECT_NE(plan.config.find("\n# The name ends in whitespace: the \".\" after its 16 bytes keeps "
                             "it, and is cut\nTITLE:   Twelve bytes \t \v.\n"),
            std::string::npos)
      << plan.config;
}

TEST(UnpackPlan, LongImageNameIsCutSoThatTheCommentStaysOneRead) {
  const std::string image = layout_image(core, ipl_rom, {{"A", {"x"}, {}}});
  bytes_image source(image);
  bytes_image given(core);
  // The letters alone overflow the comment's room, so the line feed and the text after it lie
  // beyond the cut and must not show up as a line of their own.
  const std::string long_name = std::string(300, 'n') + "\n#TITLE: B";
  unpack_plan plan;
  ASSERT_FALSE(plan_unpack(source, nullptr, given_part::core, given, "c", long_name, plan));
  const std::string first = plan.config.substr(0, plan.config.find('\n') + 1);
  // The 17 bytes up to the opening quote, 233 letters, 3 dots, the closing quote and the line feed
  // make 255.
  EXPECT_EQ(first.size(), 255u);
  EXPECT_EQ(first, "# Unpacked from '" + std::string(233, 'n') + "...'\n");

  // A short name is kept whole, but its line feed and DEL are written as \x0A and \x7F, so the
  // name cannot end the comment early. The two bytes of the UTF-8 letter pass unchanged.
  ASSERT_FALSE(
      plan_unpack(source, nullptr, given_part::core, given, "c", "a\nb\x7F\xC3\xA9", plan));
  EXPECT_EQ(plan.config.rfind("# Unpacked from 'a\\x0Ab\\x7F\xC3\xA9'\nCORE:", 0), 0u);
}

struct name_case {
  const char* label;
  std::string stored;  // the 16 bytes of the entry's name
  std::string message;
};

// GoogleTest finds this overload by argument lookup and prints the label for a failing case
// instead of a dump of the struct's bytes.
void PrintTo(const name_case& c, std::ostream* out) { *out << c.label; }

class UnpackPlanNames : public testing::TestWithParam<name_case> {};

// The refused title stands second, after a good one, so the "Title 2" in each message shows that
// the number is that of the title at fault.
TEST_P(UnpackPlanNames, RefusedNamingTheTitle) {
  layout_title good{"Good", {"x"}, {}};
  layout_title bad{"", {"y"}, {}};
  std::string image = layout_image(core, ipl_rom, {good, bad});
  std::string stored = GetParam().stored;
  // Padding to 16 bytes makes the replacement as long as what it replaces, so no later offset in
  // the image moves. The second entry's name starts 32 bytes into the directory, at 432.
  stored.resize(16, '\0');
  image.replace(400 + 32, 16, stored);
  unpack_plan plan;
  EXPECT_EQ(format_message(plan_of(image, given_part::core, core, plan)), GetParam().message);
}

// Some cases break two rules and fix which is reported: the carriage return at the end of a full
// name is whitespace too, but the line break is named. FifteenBytesAndASpace is one byte short of
// a full field, so unlike a 16-byte name it cannot be saved by an added ".".
INSTANTIATE_TEST_SUITE_P(
    Stored, UnpackPlanNames,
    testing::Values(
        name_case{"Empty", "", "Title 2 \"\" cannot be configured: its name is empty\n"},
        name_case{"LineFeed", "a\nb",
                  "Title 2 \"a\\x0Ab\" cannot be configured: its name holds a line feed or "
                  "carriage return\n"},
        name_case{"CarriageReturn", std::string("0123456789abcde\r"),
                  "Title 2 \"0123456789abcde\\x0D\" cannot be configured: its name holds a line "
                  "feed or carriage return\n"},
        name_case{"LeadingSpace", " a",
                  "Title 2 \" a\" cannot be configured: its name begins with whitespace\n"},
        name_case{"TrailingTab", "a\t",
                  "Title 2 \"a\\x09\" cannot be configured: its name ends with whitespace\n"},
        name_case{"FifteenBytesAndASpace", "0123456789abcd ",
                  "Title 2 \"0123456789abcd \" cannot be configured: its name ends with "
                  "whitespace\n"},
        name_case{"ByteAfterANul", std::string("ab\0c", 4),
                  "Title 2 \"ab\" cannot be configured: its name holds bytes after a NUL\n"}),
    [](const testing::TestParamInfo<name_case>& info) { return std::string(info.param.label); });

// The slot holds a valid key, mask 0x10 in row 6, so it is refused for its place and not for its
// value.
TEST(UnpackPlan, SixthKeySlotThatIsSet) {
  layout_title title{"Six", {"x"}, {}};
  title.keys[5] = {0x10, 0xF6};
  unpack_plan plan;
  EXPECT_EQ(
      format_message(plan_of(layout_image(core, ipl_rom, {title}), given_part::core, core, plan)),
      "Title 1 \"Six\" cannot be configured: its sixth key slot is set\n");
}

TEST(UnpackPlan, FrontThatTheGivenPartDoesNotSplit) {
  const std::string image = layout_image(core, ipl_rom, {{"A", {"x"}, {}}});
  const std::string front = core + ipl_rom;
  struct front_case {
    given_part which;
    std::string given;
    std::string message;
  };
  // The flipped bytes are the core's last and the ROM's first, so a comparison that stops one byte
  // early, or starts one late, would fail here. The core of 401 bytes matches the image throughout
  // but runs one byte into the directory.
  const std::vector<front_case> cases = {
      {given_part::core, "", "Emulator core file 'mine' was not found\n"},
      {given_part::ipl_rom, "", "IPL ROM image 'mine' was not found\n"},
      {given_part::core, ipl_rom, "The image does not begin with the emulator core 'mine'\n"},
      {given_part::core, flipped(core, 299),
       "The image does not begin with the emulator core 'mine'\n"},
      {given_part::ipl_rom, core,
       "The image does not hold the IPL ROM image 'mine' just before its directory\n"},
      {given_part::ipl_rom, flipped(ipl_rom, 0),
       "The image does not hold the IPL ROM image 'mine' just before its directory\n"},
      {given_part::core, front,
       "The emulator core 'mine' leaves no room for an IPL ROM before the directory\n"},
      {given_part::core, front + image.substr(400, 1),
       "The emulator core 'mine' leaves no room for an IPL ROM before the directory\n"},
      {given_part::ipl_rom, front,
       "The IPL ROM image 'mine' leaves no room for an emulator core before it\n"},
  };
  for (const front_case& c : cases) {
    unpack_plan plan;
    EXPECT_EQ(format_message(plan_of(image, c.which, c.given, plan)), c.message);
  }
  // Any split of the front will do: the packer joins the two parts again.
  unpack_plan plan;
  // A core of 1 byte leaves 399 of the 400 for the IPL ROM; below, a ROM of 399 bytes leaves 1 for
  // the core.
  ASSERT_FALSE(plan_of(image, given_part::core, front.substr(0, 1), plan));
  EXPECT_EQ(plan.ipl_rom.size, 399u);
  ASSERT_FALSE(plan_of(image, given_part::ipl_rom, front.substr(1), plan));
  EXPECT_EQ(plan.core.size, 1u);
}

// The files of a plan, as the folder would hold them, packed by the packer
// itself in memory.
failure pack_plan(const std::string& image, const unpack_plan& plan, std::string& packed) {
  memory_disk files;
  const auto span = [&](const unpacked_file& f) {
    files.files[f.name] =
        image.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.size));
  };
  span(plan.core);
  span(plan.ipl_rom);
  // The tapes are read up to the directory's title count, as the plan's other entries have no
  // title behind them.
  for (int k = 0; k < plan.directory.title_count; ++k) span(plan.tapes[k]);
  files.files[default_config_path] = plan.config;
  const auto context = std::make_unique<run_context>();
  const failure f = pack(default_config_path, files, *context);
  packed = files.image;
  return f;
}

TEST(UnpackPlan, EveryPlanPacksTheSameImageAndEveryRefusalNamesItsTitle) {
  // Names of the bytes that matter to a line: each kind of whitespace, NUL,
  // a comment's and a value's marks, and bytes beyond ASCII.
  static constexpr char alphabet[] = {' ', '\t', '\n', '\v', '\f',   '\r',   '\0',  '#',
                                      ':', '.',  'a',  'Z',  '\x80', '\xC3', '\xFF'};
  // The fixed seed makes each run try the same names, so a failure can be repeated. The state
  // wraps modulo 2^32, which unsigned arithmetic defines, and the lowest 8 bits are dropped
  // because they repeat after short periods in such a generator.
  std::uint32_t state = 12345;
  const auto next = [&](std::uint32_t below) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % below;
  };
  int accepted = 0;
  int refused = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<layout_title> titles(1 + next(3));
    for (std::size_t k = 0; k < titles.size(); ++k) {
      layout_title& title = titles[k];
      // Mostly letters, so that many names pass; now and then any byte.
      const std::size_t length = next(17);
      for (std::size_t i = 0; i < length; ++i) {
        title.name +=
            next(3) == 0 ? alphabet[next(sizeof alphabet)] : static_cast<char>('a' + next(26));
      }
      title.tapes = {pattern(1 + next(40), static_cast<unsigned>(round * 3 + k))};
      for (int slot = 0; slot < 6; ++slot) {
        // Each of the first five slots is set one time in three, but the sixth only one in 50:
        // setting it refuses the whole image, and more of that would starve the accepted side.
        if (next(slot == 5 ? 50 : 3) != 0) continue;
        const key_name& key = key_names[next(key_name_count)];
        title.keys[slot] = {static_cast<std::uint8_t>(key.mask),
                            static_cast<std::uint8_t>(0xF0 + key.row)};
      }
    }
    const std::string image = layout_image(core, ipl_rom, titles);
    unpack_plan plan;
    const given_part which = next(2) == 0 ? given_part::core : given_part::ipl_rom;
    const failure f = plan_of(image, which, which == given_part::core ? core : ipl_rom, plan);
    if (f) {
      // A refusal must carry the number of a title in its line, counted from 1, and the message
      // must open with that same number.
      ++refused;
      // A found directory and a split front: what is left is a title's.
      EXPECT_GE(f.line, 1) << format_message(f);
      EXPECT_EQ(format_message(f).rfind("Title " + std::to_string(f.line) + " \"", 0), 0u)
          << format_message(f);
      continue;
    }
    ++accepted;
    std::string packed;
    const failure p = pack_plan(image, plan, packed);
    ASSERT_FALSE(p) << format_message(p) << plan.config;
    // Compared inside ASSERT_TRUE so that a mismatch prints the configuration and not two binary
    // images.
    ASSERT_TRUE(packed == image) << plan.config;
  }
  // Guards against a run that proves nothing: if nearly all images fell on one side, the other
  // side's checks would hardly have been made.
  EXPECT_GT(accepted, 300);
  EXPECT_GT(refused, 300);
}

TEST(UnpackPlan, DirectoryMessagesAreTheListers) {
  const std::string image = layout_image(core, ipl_rom, {{"A", {"x"}, {}}});
  unpack_plan plan;
  EXPECT_EQ(format_message(plan_of("", given_part::core, core, plan)),
            "Image file 'cart.gba' is empty\n");
  EXPECT_EQ(format_message(plan_of(pattern(1000, 9), given_part::core, core, plan)),
            "No title directory found in 'cart.gba'\n");
  // One byte before the real directory at 400: a given position is taken exactly, with no search
  // from there.
  const std::uint64_t at = 399;
  EXPECT_EQ(format_message(plan_of(image, given_part::core, core, plan, &at)),
            "No title directory at byte 399 of 'cart.gba'\n");
}

}  // namespace

namespace {

TEST(UnpackPlan, RefusalsKnowWhatTheyAreAbout) {
  layout_title good{"Good", {"x"}, {}};
  layout_title empty{"", {"y"}, {}};
  unpack_plan plan;
  const failure title =
      plan_of(layout_image(core, ipl_rom, {good, empty}), given_part::core, core, plan);
  EXPECT_EQ(title.kind, failure_kind::title_name_empty);
  EXPECT_EQ(title.subject.kind, subject_kind::title);
  // The subject counts titles from 0, so the second title is 1 here while the message calls it
  // "Title 2".
  EXPECT_EQ(title.subject.title, 1);
  const std::string image = layout_image(core, ipl_rom, {good});
  const failure wrong_core = plan_of(image, given_part::core, ipl_rom, plan);
  EXPECT_EQ(wrong_core.kind, failure_kind::core_not_at_start);
  EXPECT_EQ(wrong_core.subject.kind, subject_kind::core);
  // The given ROM does end at the directory, but it reaches back to byte 0, so the refusal is
  // about the missing core and not about a mismatch.
  const failure wrong_rom = plan_of(image, given_part::ipl_rom, core + ipl_rom, plan);
  EXPECT_EQ(wrong_rom.kind, failure_kind::ipl_rom_leaves_no_core);
  EXPECT_EQ(wrong_rom.subject.kind, subject_kind::ipl_rom);
}

}  // namespace
