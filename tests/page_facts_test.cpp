// What the module tells the page, walked as the page takes it: every failure
// kind by its name, the subjects, the keywords and buttons, and the message
// of a refusal with its line number and without.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "common/failure.h"
#include "web/page_constants.h"

namespace {

// Collects what page_constants hands to its two callbacks into nested maps, by group and then by
// name, and compares them with the C++ enums and with fixed tables. The callbacks have no context
// argument, so the maps are globals, which the fixture empties and refills before each of its
// tests. Numbers and strings are kept apart, which lets a group such as keyword appear in both.
// The last test uses neither the maps nor the fixture: it calls format_reason and format_message
// directly.
std::map<std::string, std::map<std::string, int>> constants;
std::map<std::string, std::map<std::string, std::string>> words;

void take_constant(const char* group, const char* name, int value) {
  // emplace keeps an existing entry and returns false in second, so a name sent twice in one group
  // fails here instead of quietly replacing the first value.
  EXPECT_TRUE(constants[group].emplace(name, value).second) << group << "." << name << " twice";
}

void take_word(const char* group, const char* name, const char* word) {
  EXPECT_TRUE(words[group].emplace(name, word).second) << group << "." << name << " twice";
}

class PageFacts : public testing::Test {
 protected:
  void SetUp() override {
    // The maps outlive a test. Without the clearing, a second test in the same process would find
    // its names already there and report them as sent twice.
    constants.clear();
    words.clear();
    page_constants(take_constant, take_word);
  }
};

TEST_F(PageFacts, EveryFailureKindByAName) {
  const std::map<std::string, int>& named = constants["failure"];
  // A set drops equal values: two names sharing one number would leave it one smaller than the
  // map.
  std::set<int> values;
  for (const auto& [name, value] : named) values.insert(value);
  EXPECT_EQ(values.size(), named.size()) << "two names for one kind";
  for (int k = 0; k < static_cast<int>(failure_kind_count); ++k) {
    // Kinds are walked as whole numbers from 0 up to failure_kind_count, so one that is counted
    // there but never sent to the page fails here.
    EXPECT_EQ(values.count(k), 1u) << "failure kind " << k << " has no name for the page";
    const failure f{static_cast<failure_kind>(k), 3, "x"};
    const std::string message = format_message(f);
    if (k == 0) {
      EXPECT_EQ(message, "");
    } else if (f.kind == failure_kind::unpack_without_given_part) {
      // What is missing, then the usage line.
      EXPECT_EQ(message.substr(message.find('\n') + 1),
                format_message(failure{failure_kind::unpack_usage}));
    } else if (f.kind == failure_kind::unpack_without_given_part) {
      // What is missing, then the usage line.
      EXPECT_EQ(message.substr(message.find('\n') + 1),
                format_message(failure{failure_kind::unpack_usage}));
    } else {
      // For a message that is not empty, this means the first newline is also the last character:
      // one line, properly ended.
      EXPECT_EQ(message.find('\n'), message.size() - 1) << k;
    }
  }
  // The names the page calls them by.
  EXPECT_EQ(named.at("none"), static_cast<int>(failure_kind::none));
  EXPECT_EQ(named.at("cannot_find"), static_cast<int>(failure_kind::cannot_find));
  EXPECT_EQ(named.at("out_of_memory"), static_cast<int>(failure_kind::out_of_memory));
  EXPECT_EQ(named.at("title_no_data"), static_cast<int>(failure_kind::title_no_data));
  EXPECT_EQ(named.at("cannot_write_help"), static_cast<int>(failure_kind::cannot_write_help));
}

TEST_F(PageFacts, SubjectsKeywordsAndButtons) {
  const std::map<std::string, int>& subjects = constants["subject"];
  for (const char* name :
       {"none", "core", "ipl_rom", "titles", "tapes", "tape", "title", "button"}) {
    EXPECT_EQ(subjects.count(name), 1u) << name;
  }
  // The keys are distinct, so a subject that is counted but not sent, or sent but not counted,
  // makes the sizes differ.
  EXPECT_EQ(subjects.size(), subject_kind_count);
  EXPECT_EQ(subjects.at("tape"), static_cast<int>(subject_kind::tape));

  const std::map<std::string, std::string> keywords = {{"core", "CORE"},   {"ipl_rom", "IPLROM"},
                                                       {"title", "TITLE"}, {"tape", "TAPEIMG"},
                                                       {"a", "A"},         {"b", "B"},
                                                       {"l", "L"},         {"r", "R"},
                                                       {"start", "START"}};
  EXPECT_EQ(words["keyword"], keywords);
  EXPECT_EQ(constants["keyword"].size(), keywords.size());
  const std::map<std::string, std::string> buttons = {
      {"0", "A"}, {"1", "B"}, {"2", "L"}, {"3", "R"}, {"4", "START"}};
  EXPECT_EQ(words["button"], buttons);
  EXPECT_EQ(constants["limit"].at("buttons"), 5);
  // START is button 4 in the table above, so the number of keyword a plus 4 must land on start.
  // The keywords between them are not compared here.
  EXPECT_EQ(constants["keyword"].at("a") + 4, constants["keyword"].at("start"));
}

TEST(FailureReason, TheMessageWithoutItsLineNumber) {
  failure at_byte{failure_kind::no_directory_at, 0, "cart.gba"};
  at_byte.position = 4096;
  const struct {
    failure f;
    const char* reason;
    const char* message;
  } cases[] = {
      {{failure_kind::cannot_find, 7, "tape one"},
       "Cannot find 'tape one'",
       "7: Cannot find 'tape one'\n"},
      {{failure_kind::parameter_missing, 12}, "Parameter missing", "12: Parameter missing\n"},
      {{failure_kind::core_not_found, 0, "QUENTARO.BIN"},
       "Emulator core file 'QUENTARO.BIN' was not found",
       "Emulator core file 'QUENTARO.BIN' was not found\n"},
      {{failure_kind::title_no_data, 3, "\"Demo\""},
       "Title 3 \"Demo\" cannot be configured: it has no tape data",
       "Title 3 \"Demo\" cannot be configured: it has no tape data\n"},
      {at_byte, "No title directory at byte 4096 of 'cart.gba'",
       "No title directory at byte 4096 of 'cart.gba'\n"},
      // A quoted text is taken as it is, a % in it too.
      {{failure_kind::unknown_key, 2, "%s%n"},
       "Unknown key identifier: '%s%n'",
       "2: Unknown key identifier: '%s%n'\n"},
  };
  // The message is the reason plus a newline, with the number and a colon in front for kinds tied
  // to a configuration line, as in "7: ". A number of 0 gives no such prefix, and title_no_data
  // puts its 3 inside the text instead.
  for (const auto& c : cases) {
    EXPECT_EQ(format_reason(c.f), c.reason);
    EXPECT_EQ(format_message(c.f), c.message);
  }
  EXPECT_EQ(format_reason({}), "");
}

}  // namespace
