// The one writer of configuration text: the unpacker's QUENTARO.CFG and the
// page's, from lines that name a keyword and its value.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "config/config_syntax.h"

// The keyword of a line that is a comment.
inline constexpr int comment_line = -1;

// A keyword and its value, or, with comment_line, a comment of that text;
// `note`, when there is one, is a comment on the line above it.
struct config_line {
  config_line(int k, std::string v, std::string n = {})
      : keyword(k), value(std::move(v)), note(std::move(n)) {}

  int keyword;
  std::string value;
  std::string note;
};

enum class config_layout {
  plain,    // "KEYWORD: value", as the page's form writes it
  aligned,  // the values in one column, and a blank line before each title
};

// What a comment's text may hold for its line to be taken in one read.
inline constexpr std::size_t longest_comment = longest_line - 2;

std::string write_config(const std::vector<config_line>& lines, config_layout layout);
