// What the module tells the page, as properties of the C++ it comes from:
// every named number of each group round-trips through its table or enum,
// names and numbers unique, none left out; every name the page's script asks
// of a group is one the module gives; and the message of a refusal with its
// line number and without.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "common/default_names.h"
#include "common/failure.h"
#include "config/config_syntax.h"
#include "format/directory_entry.h"
#include "format/title_catalogue.h"
#include "web/host_ids.h"
#include "web/line_fit.h"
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

// A group's names and their numbers as the C++ defines them.
using defined = std::map<std::string, int>;

// The group is exactly what the C++ defines: each name with its number, no
// two names for one number.
void expect_defined(const char* group, const defined& names) {
  SCOPED_TRACE(group);
  EXPECT_EQ(constants[group], names);
  std::set<int> numbers;
  for (const auto& [name, number] : constants[group]) numbers.insert(number);
  EXPECT_EQ(numbers.size(), constants[group].size()) << "two names for one number";
}

#define QUENTARO_DEFINED_KIND(name, ...) {#name, static_cast<int>(failure_kind::name)},
#define QUENTARO_DEFINED_SUBJECT(name) {#name, static_cast<int>(subject_kind::name)},
#define QUENTARO_DEFINED_KEYWORD(name, word) {#name, keyword_##name},
#define QUENTARO_DEFINED_ROLE(name) {#name, role_##name},
#define QUENTARO_DEFINED_HOST_ID(name, value) {#name, host_##name},
#define QUENTARO_DEFINED_FIT(name) {#name, static_cast<int>(line_fit::name)},

TEST_F(PageFacts, EachGroupIsItsEnumNameForName) {
  expect_defined("failure", {QUENTARO_FAILURE_KINDS(QUENTARO_DEFINED_KIND)});
  expect_defined("subject", {QUENTARO_FAILURE_SUBJECTS(QUENTARO_DEFINED_SUBJECT)});
  expect_defined("keyword", {QUENTARO_KEYWORDS(QUENTARO_DEFINED_KEYWORD)});
  expect_defined("role", {QUENTARO_HOST_ROLES(QUENTARO_DEFINED_ROLE)});
  expect_defined("host", {QUENTARO_HOST_IDS(QUENTARO_DEFINED_HOST_ID)});
  expect_defined("fit", {QUENTARO_LINE_FITS(QUENTARO_DEFINED_FIT)});
  EXPECT_EQ(constants["limit"], (defined{{"name_bytes", static_cast<int>(name_length)},
                                         {"titles", max_titles},
                                         {"buttons", button_count},
                                         {"cartridge_space", static_cast<int>(cartridge_space)}}));
}

// Each message is one line; the unpacker's without a given part ends with
// its usage line, after what is missing.
TEST(FailureMessages, EachIsOneLine) {
  for (const failure_kind_facts& kind : failure_kinds) {
    const std::string message = format_message({kind.kind, 3, "x"});
    if (kind.kind == failure_kind::none) {
      EXPECT_EQ(message, "");
    } else if (kind.kind == failure_kind::unpack_without_given_part) {
      EXPECT_EQ(message.substr(message.find('\n') + 1),
                format_message(failure{failure_kind::unpack_usage}));
    } else {
      EXPECT_EQ(message.find('\n'), message.size() - 1) << kind.name;
    }
  }
}

// The words each number stands for: a keyword's as the reader matches it, a
// button's as its keyword, and the default names the tools use.
TEST_F(PageFacts, EachWordIsTheOneTheToolsUse) {
  for (const auto& [name, number] : constants["keyword"]) {
    EXPECT_EQ(words["keyword"][name], keyword_words[number]) << name;
  }
  EXPECT_EQ(words["keyword"].size(), constants["keyword"].size());
  ASSERT_EQ(constants["limit"]["buttons"], button_count);
  EXPECT_EQ(words["button"].size(), static_cast<std::size_t>(button_count));
  for (int slot = 0; slot < button_count; ++slot) {
    EXPECT_EQ(words["button"][std::to_string(slot)], keyword_words[button_keyword(slot)]) << slot;
  }
  const std::map<std::string, std::string> names = {
      {"config", default_config_path}, {"core", default_core_path}, {"image", image_path}};
  EXPECT_EQ(words["name"], names);
}

// The page's own script, each file under web/.
std::map<std::string, std::string> page_scripts() {
  std::map<std::string, std::string> scripts;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(QUENTARO_SOURCE_DIR "/web")) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".js" && extension != ".mjs") continue;
    std::ifstream in(entry.path());
    scripts[entry.path().string()] = {std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
  }
  return scripts;
}

// Every name the page asks of a group, as its script writes it
// (facts.fit.fits; host.no_file and roles.core, where a run or the form is
// given the group), is one the module gives: a name it does not give would
// be undefined in the page, and compare unequal to everything.
TEST_F(PageFacts, EveryNameThePageAsksForIsGiven) {
  const std::regex asked(
      R"(\b(?:facts\.)?(failure|subject|keyword|limit|roles?|host|fit)\.([a-z_]+)\b)");
  std::map<std::string, int> uses;
  for (const auto& [file, text] : page_scripts()) {
    for (std::sregex_iterator it(text.begin(), text.end(), asked), end; it != end; ++it) {
      const bool of_facts = it->str().rfind("facts.", 0) == 0;
      std::string group = (*it)[1];
      if (group == "roles") group = "role";
      // Without facts. only the groups the page hands on alone.
      if (!of_facts && group != "role" && group != "host" && group != "fit") continue;
      ++uses[group];
      EXPECT_EQ(constants[group].count((*it)[2]), 1u) << file << ": " << it->str();
    }
  }
  for (const char* group : {"failure", "subject", "limit", "role", "host", "fit"}) {
    EXPECT_GT(uses[group], 0) << "the page's script asks nothing of " << group
                              << " as this test reads it: how does it ask now?";
  }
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
