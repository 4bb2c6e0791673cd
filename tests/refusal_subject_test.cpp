// What each refusal of a pack is about, as the reader, the check and the
// writer make it: the part of the configuration the page marks.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/run_context.h"
#include "pack/pack.h"
#include "support/memory_disk.h"

namespace {

// Each case pairs a configuration text with the refusal it must lead to. The test puts the text on
// a disk held in memory, packs from it and compares the kind of the failure, then its subject
// field by field. The helpers below build the parts of the text that a case needs to be accepted
// before it reaches its own mistake.
struct subject_case {
  const char* label;
  std::string config;
  failure_kind kind;
  failure_subject subject;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// subject_case; without it a failing case would be printed as raw bytes.
void PrintTo(const subject_case& c, std::ostream* out) { *out << c.label; }

// Each title comes with one tape, so it is complete, and lines added after the text still belong
// to the last title: a TAPEIMG after titles(2) is tape 1 of title 1.
std::string titles(int count) {
  std::string text;
  for (int k = 0; k < count; ++k) text += "TITLE: T\nTAPEIMG: a\n";
  return text;
}

// There is no TITLE here, so the tapes join the title before them: titles(1) + tapes(16) gives
// title 0 seventeen tapes.
std::string tapes(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "TAPEIMG: b\n";
  return text;
}

const std::string inputs = "CORE: core\nIPLROM: rom\n";

class RefusalSubject : public testing::TestWithParam<subject_case> {};

TEST_P(RefusalSubject, AsTheRefusalIsMade) {
  memory_disk files;
  files.files = {{"core", std::string(300, 'c')}, {"rom", std::string(100, 'r')},
                 {"a", std::string(10, 'a')},     {"b", std::string(20, 'b')},
                 {"c", std::string(30, 'c')},     {"unreadable", "u"}};
  // The name is in the table above too: the file is found, and the refusal is cannot_read, not
  // cannot_find.
  files.unreadable = {"unreadable"};
  // A size with no bytes behind it. One such tape is accepted; the second brings the sum to 2 GiB,
  // so the refusal is about tape 1.
  files.declared_sizes = {{"huge", std::uint64_t{1} << 30}};
  // Tape c grows from 30 to 35 bytes as it is about to be read, so the size measured earlier no
  // longer holds.
  files.before_read = [&files](const std::string& path) {
    if (path == "c") files.files["c"] += "grown";
  };
  // This must follow the assignment of the whole table, which would drop it.
  files.files["QUENTARO.CFG"] = GetParam().config;
  const auto context = std::make_unique<run_context>();
  const failure f = pack("QUENTARO.CFG", files, *context);
  const failure_subject& want = GetParam().subject;
  EXPECT_EQ(f.kind, GetParam().kind) << format_message(f);
  EXPECT_EQ(f.subject.kind, want.kind);
  EXPECT_EQ(f.subject.title, want.title);
  EXPECT_EQ(f.subject.tape, want.tape);
  EXPECT_EQ(f.subject.slot, want.slot);
}

// Titles, tapes and button slots count from 0. An empty subject {} expects a refusal tied to no
// part of the configuration. Labels become test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Pack, RefusalSubject,
    testing::Values(
        subject_case{"MissingCore", "CORE: gone\n", failure_kind::cannot_find, about_core},
        subject_case{"CoreWithoutValue", "CORE:\n", failure_kind::parameter_missing, about_core},
        subject_case{"MissingIplRom", "IPLROM: gone\n", failure_kind::cannot_find, about_ipl_rom},
        subject_case{"DefaultCoreMissing", "IPLROM: rom\n" + titles(1),
                     failure_kind::core_not_found, about_core},
        subject_case{"NoIplRom", "CORE: core\n" + titles(1), failure_kind::no_ipl_rom,
                     about_ipl_rom},
        subject_case{"NoTitle", inputs, failure_kind::no_title, about_titles},
        subject_case{"SeventeenTitles", inputs + titles(17), failure_kind::too_many_titles,
                     about_titles},
        subject_case{"TitleWithoutValue", inputs + titles(1) + "TITLE:\n",
                     failure_kind::parameter_missing, about_title(1)},
        subject_case{"TitleWithoutTapesBeforeTheNext", inputs + titles(1) + "TITLE: U\nTITLE: V\n",
                     failure_kind::no_tape_image, about_tapes(1)},
        subject_case{"LastTitleWithoutTapes", inputs + "TITLE: U\n", failure_kind::no_tape_image,
                     about_tapes(0)},
        subject_case{"SeventeenTapes", inputs + titles(1) + tapes(16), failure_kind::too_many_tapes,
                     about_tapes(0)},
        subject_case{"MissingTape", inputs + titles(2) + "TAPEIMG: gone\n",
                     failure_kind::cannot_find, about_tape(1, 1)},
        subject_case{"TapeWithoutValue", inputs + titles(1) + "TAPEIMG:\n",
                     failure_kind::parameter_missing, about_tape(0, 1)},
        subject_case{"TooMuchTapeData", inputs + "TITLE: T\nTAPEIMG: huge\nTAPEIMG: huge\n",
                     failure_kind::too_much_tape_data, about_tape(0, 1)},
        subject_case{"UnknownKey", inputs + titles(1) + "START: NOKEY\n", failure_kind::unknown_key,
                     about_button(0, 4)},
        subject_case{"ButtonWithoutValue", inputs + titles(1) + "b:\n",
                     failure_kind::parameter_missing, about_button(0, 1)},
        subject_case{"TapeBeforeATitle", "TAPEIMG: a\n", failure_kind::title_first, {}},
        subject_case{"IllegalIdentifier", "FOO\n", failure_kind::illegal_identifier, {}},
        subject_case{"TapeChangedWhileWritten",
                     inputs + titles(1) + "TITLE: U\nTAPEIMG: b\nTAPEIMG: c\n",
                     failure_kind::changed_while_writing, about_tape(1, 1)},
        subject_case{"IplRomUnreadable", "CORE: core\nIPLROM: unreadable\n" + titles(1),
                     failure_kind::cannot_read, about_ipl_rom}),
    [](const testing::TestParamInfo<subject_case>& info) { return std::string(info.param.label); });

}  // namespace
