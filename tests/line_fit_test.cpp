// What a line can carry, held to the reader: a value the page is told fits
// is read back as it is and keeps the lines after it counted right, at the
// longest line one read takes and one byte past it.
#include "web/line_fit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/config_reader.h"
#include "config/run_context.h"
#include "support/memory_disk.h"

namespace {

// What the reader makes of "CORE: value\n" and a wrong line after it: the
// core's path, and the refusal of the second line.
struct read_back {
  std::string core;
  std::string refusal;
};

read_back read_core_line(const std::string& value) {
  memory_disk files;
  files.files[value] = "core";
  memory_lines lines("CORE: " + value + "\nWRONG\n");
  const auto context = std::make_unique<run_context>();
  const failure f = read_configuration(lines, "test.cfg", *context, files);
  return {context->core_path, format_message(f)};
}

TEST(LineFit, AtTheLongestLineAndOnePast) {
  // "CORE: " and the value: 254 bytes before the line feed is the longest
  // line one read takes whole.
  const std::string longest(254 - 6, 'v');
  EXPECT_EQ(value_fit("CORE", longest.data(), longest.size()), line_fit::fits);
  EXPECT_EQ(path_fit("CORE", longest.data(), longest.size(), false), line_fit::fits);
  const read_back whole = read_core_line(longest);
  EXPECT_EQ(whole.core, longest);
  EXPECT_EQ(whole.refusal, "2: Illegal identifier\n");

  // One byte more and the line feed comes as a line of its own, so that
  // every line after it is counted one too far.
  const std::string past = longest + "v";
  EXPECT_EQ(value_fit("CORE", past.data(), past.size()), line_fit::too_long);
  EXPECT_EQ(path_fit("CORE", past.data(), past.size(), false), line_fit::too_long);
  EXPECT_EQ(read_core_line(past).refusal, "3: Illegal identifier\n");

  // The keyword's length counts: the same value is too long for TAPEIMG.
  EXPECT_EQ(value_fit("TAPEIMG", longest.data(), longest.size()), line_fit::too_long);
}

TEST(LineFit, WhatTheReaderWouldNotTakeBack) {
  const struct {
    std::string value;
    bool nested;
    line_fit fit;
  } cases[] = {
      {"", false, line_fit::empty},
      {"a\nb", false, line_fit::breaks_line},
      {std::string("a\0b", 3), false, line_fit::breaks_line},
      {" a", false, line_fit::space_at_end},
      {"a\t", false, line_fit::space_at_end},
      {"d/a", false, line_fit::not_a_file_name},
      {"d/a", true, line_fit::fits},
      {"d//a", true, line_fit::not_a_file_name},
      {"./a", true, line_fit::not_a_file_name},
      {"d\\a", true, line_fit::not_a_file_name},
      {"a b", false, line_fit::fits},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(path_fit("TAPEIMG", c.value.data(), c.value.size(), c.nested), c.fit)
        << testing::PrintToString(c.value);
  }
  // As a value, not a path, a folder's name is text like any other.
  EXPECT_EQ(value_fit("TITLE", "d/a", 3), line_fit::fits);
}

}  // namespace
