// Button lines: the key name table, what each button line stores, and the
// key slots as they land in the image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_syntax.h"
#include "format/key_names.h"
#include "support/layout_image.h"
#include "support/tool_paths.h"

namespace {

// The table's second byte has 0xF0 already added, while find_key gives the bare row: SPACE, in row
// 6, is 0x10 and 0xF6 here.
struct named_key {
  const char* name;
  key_bytes bytes;  // mask, then 0xF0 plus the row
};

// Every named key and the two bytes it is written as, a keyboard row to a
// paragraph.
// clang-format off
const named_key every_key[] = {
    {"KANA", {0x80, 0xF0}}, {"GRAPH", {0x40, 0xF0}}, {"=", {0x20, 0xF0}}, {"EISU", {0x10, 0xF0}},
    {";", {0x04, 0xF0}}, {":", {0x02, 0xF0}}, {"CR", {0x01, 0xF0}},

    {"Y", {0x80, 0xF1}}, {"Z", {0x40, 0xF1}}, {"@", {0x20, 0xF1}}, {"(", {0x10, 0xF1}},
    {")", {0x08, 0xF1}},

    {"Q", {0x80, 0xF2}}, {"R", {0x40, 0xF2}}, {"S", {0x20, 0xF2}}, {"T", {0x10, 0xF2}},
    {"U", {0x08, 0xF2}}, {"V", {0x04, 0xF2}}, {"W", {0x02, 0xF2}}, {"X", {0x01, 0xF2}},

    {"I", {0x80, 0xF3}}, {"J", {0x40, 0xF3}}, {"K", {0x20, 0xF3}}, {"L", {0x10, 0xF3}},
    {"M", {0x08, 0xF3}}, {"N", {0x04, 0xF3}}, {"O", {0x02, 0xF3}}, {"P", {0x01, 0xF3}},

    {"A", {0x80, 0xF4}}, {"B", {0x40, 0xF4}}, {"C", {0x20, 0xF4}}, {"D", {0x10, 0xF4}},
    {"E", {0x08, 0xF4}}, {"F", {0x04, 0xF4}}, {"G", {0x02, 0xF4}}, {"H", {0x01, 0xF4}},

    {"1", {0x80, 0xF5}}, {"2", {0x40, 0xF5}}, {"3", {0x20, 0xF5}}, {"4", {0x10, 0xF5}},
    {"5", {0x08, 0xF5}}, {"6", {0x04, 0xF5}}, {"7", {0x02, 0xF5}}, {"8", {0x01, 0xF5}},

    {"*", {0x80, 0xF6}}, {"+", {0x40, 0xF6}}, {"-", {0x20, 0xF6}}, {"SPACE", {0x10, 0xF6}},
    {"0", {0x08, 0xF6}}, {"9", {0x04, 0xF6}}, {",", {0x02, 0xF6}}, {".", {0x01, 0xF6}},

    {"INS", {0x80, 0xF7}}, {"DEL", {0x40, 0xF7}}, {"?", {0x02, 0xF7}}, {"/", {0x01, 0xF7}},

    {"BREAK", {0x80, 0xF8}}, {"CTRL", {0x40, 0xF8}}, {"SHIFT", {0x01, 0xF8}},

    {"F1", {0x80, 0xF9}}, {"F2", {0x40, 0xF9}}, {"F3", {0x20, 0xF9}}, {"F4", {0x10, 0xF9}},
    {"F5", {0x08, 0xF9}},
};
// clang-format on

const char* const button_words[] = {"A", "B", "L", "R", "START"};

// Looks each name up as the table spells it and again in lower case. Names without letters come
// out of the lowering unchanged and are simply looked up twice.
TEST(FindKey, EveryNameInAnyCase) {
  for (const named_key& k : every_key) {
    std::string lower = k.name;
    // std::tolower is only defined for values of an unsigned char (or EOF), so the inner cast
    // keeps a negative char from reaching it.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& name : {std::string(k.name), lower}) {
      const key_name* key = find_key(name.c_str());
      // An assertion rather than an expectation, because the next lines read through the pointer.
      ASSERT_NE(key, nullptr) << name;
      EXPECT_EQ(key->mask, k.bytes.mask) << name;
      EXPECT_EQ(0xF0 + key->row, k.bytes.row_byte) << name;
    }
  }
  EXPECT_NE(find_key("sPaCe"), nullptr);
}

// Near misses of real names: a prefix, a longer word, one past F5, a doubled colon. " SPACE" shows
// that the lookup trims nothing, so a line's value has to lose its outer whitespace before it gets
// here.
TEST(FindKey, OnlyWholeNames) {
  for (const char* name : {"", "ESC", "SPAC", "SPACEX", " SPACE", "F6", "KANAS", "RETURN", "::"}) {
    EXPECT_EQ(find_key(name), nullptr) << name;
  }
}

using PackButtons = with_inputs<>;

// The whole table through the tool: every key on some button of some title,
// every byte of the directory checked against the test's own table.
TEST_F(PackButtons, EveryKeyNameLandsAsItsTwoBytes) {
  std::string config = core_and_ipl_rom;
  std::vector<layout_title> titles;
  std::size_t next = 0;
  while (next < std::size(every_key)) {
    // The size is read before the title is added, so the names run from "Keys 0". The
    // configuration and the expected image both take the name from this one record.
    titles.push_back({"Keys " + std::to_string(titles.size()), {in.t3}});
    config += "TITLE: " + titles.back().name + "\nTAPEIMG: t3\n";
    // `slot` and `next` move together, and the second condition ends the last title early: 64 keys
    // at five a title make 13 titles, the last with four keys.
    for (int slot = 0; slot < 5 && next < std::size(every_key); ++slot, ++next) {
      config += std::string(button_words[slot]) + ": " + every_key[next].name + "\n";
      titles.back().keys[slot] = every_key[next].bytes;
    }
  }
  // Stops before packing if the key table outgrows 16 titles, which at five keys a title happens
  // beyond 80 keys.
  ASSERT_LE(titles.size(), 16u);
  ws.write("QUENTARO.CFG", config);
  const run_result run = pack_in(ws);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ws.read("QUENTARO.GBA"), layout_image(in.core, in.ipl_rom, titles));
}

TEST_F(PackButtons, AssignmentsPerTitle) {
  // Lines before, between and after tapes; any case; trimmed values; the ":"
  // key; a later line winning; two buttons on one key; and a new title
  // starting with every slot unassigned.
  ws.write("QUENTARO.CFG", core_and_ipl_rom +
                               "TITLE: Demo\n"
                               "a: space\n"
                               "TAPEIMG: t1\n"
                               "START:F1\n"
                               "B: : \r\n"
                               "TAPEIMG: t2\n"
                               "l   :   ShIfT \t \n"
                               "R: X\n"
                               "R: cr\n"
                               "TITLE: Plain\n"
                               "TAPEIMG: t3\n"
                               "TITLE: Twins\n"
                               "TAPEIMG: t3\n"
                               "A: 1\n"
                               "B: 1\n");
  // Slots stand in the order of `button_words`: A, B, L, R, START. Slot 3 holds CR's bytes because
  // `R: cr` comes after `R: X`, and slot 1 holds those of the colon key, whose value is what
  // remains of ` : ` once trimmed.
  layout_title demo{"Demo", {in.t1, in.t2}};
  demo.keys[0] = {0x10, 0xF6};
  demo.keys[1] = {0x02, 0xF0};
  demo.keys[2] = {0x01, 0xF8};
  demo.keys[3] = {0x01, 0xF0};
  demo.keys[4] = {0x80, 0xF9};
  layout_title twins{"Twins", {in.t3}};
  twins.keys[0] = twins.keys[1] = {0x80, 0xF5};

  const run_result run = pack_in(ws);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string image = ws.read("QUENTARO.GBA");
  EXPECT_EQ(image, layout_image(in.core, in.ipl_rom, {demo, {"Plain", {in.t3}}, twins}));
  // The same slots checked against literal bytes, so that this does not rest on layout_image. The
  // directory starts at 400 here, and 20 skips the title's 16 bytes of name and 4 of offset.
  // Twelve bytes are six pairs: the sixth belongs to no button line of this test and holds mask 0
  // with row byte 0xF0. The length is given because the bytes contain a NUL.
  EXPECT_EQ(image.substr(400 + 20, 12),
            std::string("\x10\xF6\x02\xF0\x01\xF8\x01\xF0\x80\xF9\x00\xF0", 12));
}

// Spells out one directory entry byte by byte, without layout_image, to pin the format itself.
TEST_F(PackButtons, SingleTitleWithSpaceOnA) {
  const std::string demo1 = pattern(2000, 9);
  ws.write("demo1", demo1);
  ws.write("QUENTARO.CFG", core_and_ipl_rom + "TITLE: Demo\nTAPEIMG: demo1\nA: SPACE\n");
  const run_result run = pack_in(ws);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string image = ws.read("QUENTARO.GBA");
  // Sixteen bytes of name filled up with NULs, a little-endian offset, then six key pairs. The
  // offset is 0x40, or 64: the length of two 32-byte entries, this title's and the one that
  // follows it. An unassigned slot is not all zeros, as its row byte is still 0xF0.
  EXPECT_EQ(image.substr(400, 32), std::string("Demo\0\0\0\0\0\0\0\0\0\0\0\0"
                                               "\x40\0\0\0"
                                               "\x10\xF6\0\xF0\0\xF0\0\xF0\0\xF0\0\xF0",
                                               32));
  // The entry after the only title carries an offset too: 64 plus demo1's 2000 bytes, which is
  // where the tape data ends.
  EXPECT_EQ(image.substr(432 + 16, 4), le32(2064));
}

// `message` begins with the number of the line refused, so it depends on `with_title`: the two
// title lines push the tested line from 3 to 5.
struct refusal {
  const char* name;
  std::string lines;  // after the core, the ROM and an open title with a tape
  std::string message;
  bool with_title = true;
};

// GoogleTest finds this function through the type's namespace, so it has to stay beside `refusal`.
// Without it a failing case would show the struct as raw bytes.
void PrintTo(const refusal& r, std::ostream* out) { *out << r.name; }

const std::string title = "TITLE: T\nTAPEIMG: t1\n";

// The cases also fix the order of the checks. An unknown identifier is refused first, even before
// a title (SELECT); then a missing title, which outranks both a missing value (RUN) and an unknown
// key (ESC); then the missing value; and last the key's name. A keyword is matched by its opening
// letters, so RUN counts as an R line whose colon is not where it belongs, while SELECT and STOP
// match nothing. Leading whitespace is not skipped.
const std::vector<refusal> refusals = {
    {"UnknownName", "A: ESC\n", "5: Unknown key identifier: 'ESC'\n"},
    {"UnknownNameTrimmed", "START:  \tSPACE BAR \r\n", "5: Unknown key identifier: 'SPACE BAR'\n"},
    {"PrefixOfAName", "B: SPAC\n", "5: Unknown key identifier: 'SPAC'\n"},
    {"NoColon", "L SPACE\n", "5: Parameter missing\n"},
    {"NoValue", "R:\n", "5: Parameter missing\n"},
    {"StartWithoutValue", "start:  \n", "5: Parameter missing\n"},
    {"RunIsAnRLine", "RUN: SPACE\n", "5: Parameter missing\n"},
    {"BWordIsABLine", "BUTTON: SPACE\n", "5: Parameter missing\n"},
    {"StarterIsAStartLine", "STARTER: F1\n", "5: Parameter missing\n"},
    {"SelectIsIllegal", "SELECT: F1\n", "5: Illegal identifier\n"},
    {"StopIsIllegal", "STOP: F1\n", "5: Illegal identifier\n"},
    {"ButtonBeforeTitle", "A: SPACE\n", "3: 'TITLE' identifier should appear first\n", false},
    {"StartBeforeTitle", "START: F1\n", "3: 'TITLE' identifier should appear first\n", false},
    {"UnknownBeforeTitle", "A: ESC\n", "3: 'TITLE' identifier should appear first\n", false},
    {"RunBeforeTitle", "RUN: SPACE\n", "3: 'TITLE' identifier should appear first\n", false},
    {"LoadBeforeTitle", "LOAD\n", "3: 'TITLE' identifier should appear first\n", false},
    {"SelectBeforeTitle", "SELECT: F1\n", "3: Illegal identifier\n", false},
    {"IndentedButton", " A: SPACE\n", "5: Illegal identifier\n"},
};

// The fixture takes its GoogleTest base as a parameter, which gives these cases the same inputs as
// PackButtons together with GetParam.
class PackButtonRefuses : public with_inputs<testing::TestWithParam<refusal>> {};

TEST_P(PackButtonRefuses, WithItsMessage) {
  const refusal& r = GetParam();
  expect_pack_refuses(ws, core_and_ipl_rom + (r.with_title ? title : "") + r.lines, r.message);
}

// The lambda's result becomes part of the test's name, so each case's `name` must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(ButtonLines, PackButtonRefuses, testing::ValuesIn(refusals),
                         [](const testing::TestParamInfo<refusal>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
