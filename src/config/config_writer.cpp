#include "config/config_writer.h"

#include <cstring>

namespace {

// Where the aligned layout's values begin: after the longest keyword, its
// colon and a space.
constexpr std::size_t value_column() {
  // TAPEIMG is longest with 7 letters, so values begin after 9 characters.
  std::size_t longest = 0;
  for (const char* word : keyword_words) {
    std::size_t length = 0;
    while (word[length] != '\0') ++length;
    if (length > longest) longest = length;
  }
  return longest + 2;
}

void append_comment(std::string& text, const std::string& comment) {
  text += comment_mark;
  text += ' ';
  text += comment;
  text += '\n';
}

}  // namespace

std::string write_config(const std::vector<config_line>& lines, config_layout layout) {
  const bool aligned = layout == config_layout::aligned;
  std::string text;
  for (const config_line& line : lines) {
    if (line.keyword == comment_line) {
      append_comment(text, line.value);
      continue;
    }
    if (aligned && line.keyword == keyword_title) text += '\n';
    if (!line.note.empty()) append_comment(text, line.note);
    std::string start = std::string(keyword_words[line.keyword]) + ":";
    start.resize(aligned ? value_column() : start.size() + 1, ' ');
    text += start + line.value + "\n";
  }
  return text;
}
