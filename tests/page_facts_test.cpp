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

std::map<std::string, std::map<std::string, int>> constants;
std::map<std::string, std::map<std::string, std::string>> words;

void take_constant(const char* group, const char* name, int value) {
  EXPECT_TRUE(constants[group].emplace(name, value).second) << group << "." << name << " twice";
}

void take_word(const char* group, const char* name, const char* word) {
  EXPECT_TRUE(words[group].emplace(name, word).second) << group << "." << name << " twice";
}

class PageFacts : public testing::Test {
 protected:
  void SetUp() override {
    constants.clear();
    words.clear();
    page_constants(take_constant, take_word);
  }
};

TEST_F(PageFacts, EveryFailureKindByAName) {
  const std::map<std::string, int>& named = constants["failure"];
  std::set<int> values;
  for (const auto& [name, value] : named) values.insert(value);
  EXPECT_EQ(values.size(), named.size()) << "two names for one kind";
  for (int k = 0; k < static_cast<int>(failure_kind_count); ++k) {
    EXPECT_EQ(values.count(k), 1u) << "failure kind " << k << " has no name for the page";
    const failure f{static_cast<failure_kind>(k), 3, "x"};
    const std::string message = format_message(f);
    if (k == 0) {
      EXPECT_EQ(message, "");
    } else if (f.kind == failure_kind::unpack_without_given_part) {
      // What is missing, then the usage line.
      EXPECT_EQ(message.substr(message.find('\n') + 1),
                format_message(failure{failure_kind::unpack_usage}));
    } else {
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
  EXPECT_EQ(subjects.size(), subject_kind_count);
  EXPECT_EQ(subjects.at("tape"), static_cast<int>(subject_kind::tape));

  // Every keyword by one name, with its number and its word: numbers from
  // 0 without a gap, and words of capital letters that the reader knows.
  const std::map<std::string, int>& keywords = constants["keyword"];
  const std::map<std::string, std::string>& keyword_texts = words["keyword"];
  EXPECT_EQ(keyword_texts.size(), keywords.size());
  std::set<int> numbers;
  for (const auto& [name, number] : keywords) {
    numbers.insert(number);
    ASSERT_EQ(keyword_texts.count(name), 1u) << name;
    const std::string& word = keyword_texts.at(name);
    EXPECT_FALSE(word.empty()) << name;
    EXPECT_EQ(word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << word;
  }
  EXPECT_EQ(numbers.size(), keywords.size()) << "two names for one keyword";
  EXPECT_EQ(*numbers.begin(), 0);
  EXPECT_EQ(*numbers.rbegin(), static_cast<int>(keywords.size()) - 1);
  // Those the page names itself, and the words the configuration has.
  EXPECT_EQ(keyword_texts.at("core"), "CORE");
  EXPECT_EQ(keyword_texts.at("ipl_rom"), "IPLROM");
  EXPECT_EQ(keyword_texts.at("title"), "TITLE");
  EXPECT_EQ(keyword_texts.at("tape"), "TAPEIMG");

  // The buttons, in key slot order, are the keywords from A to START.
  const std::map<std::string, std::string>& buttons = words["button"];
  ASSERT_EQ(buttons.size(), 5u);
  EXPECT_EQ(constants["limit"].at("buttons"), 5);
  EXPECT_EQ(keywords.at("a") + 4, keywords.at("start"));
  for (const auto& [name, number] : keywords) {
    const int slot = number - keywords.at("a");
    if (slot >= 0 && slot < 5) {
      EXPECT_EQ(buttons.at(std::to_string(slot)), keyword_texts.at(name));
    }
  }
  EXPECT_EQ(buttons.at("0"), "A");
  EXPECT_EQ(buttons.at("4"), "START");
}

TEST_F(PageFacts, TheDefaultNamesAndTheTablesOfRolesHostIdsAndFits) {
  const std::map<std::string, std::string> names = {
      {"config", "QUENTARO.CFG"}, {"core", "QUENTARO.BIN"}, {"image", "QUENTARO.GBA"}};
  EXPECT_EQ(words["name"], names);
  const std::map<std::string, int> roles = {{"core", 0}, {"ipl_rom", 1}, {"tape", 2}};
  EXPECT_EQ(constants["role"], roles);
  const std::map<std::string, int> host = {
      {"no_file", -1}, {"folder", -2}, {"joined", 0}, {"join_unread", 1}, {"join_unwritten", 2}};
  EXPECT_EQ(constants["host"], host);
  const std::map<std::string, int> fits = {
      {"fits", 0},     {"breaks_line", 1},     {"space_at_end", 2},
      {"too_long", 3}, {"not_a_file_name", 4}, {"empty", 5}};
  EXPECT_EQ(constants["fit"], fits);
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
  for (const auto& c : cases) {
    EXPECT_EQ(format_reason(c.f), c.reason);
    EXPECT_EQ(format_message(c.f), c.message);
  }
  EXPECT_EQ(format_reason({}), "");
}

}  // namespace
