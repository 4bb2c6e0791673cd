#include "web/line_fit.h"

#include <cstring>
#include <string>

#include "config/config_syntax.h"
#include "config/line_text.h"
#include "web/folder_disk.h"

line_fit value_fit(const char* keyword, const char* value, std::size_t length) {
  if (length == 0) return line_fit::empty;
  for (std::size_t i = 0; i < length; ++i) {
    if (value[i] == '\n' || value[i] == '\0') return line_fit::breaks_line;
  }
  if (is_space(value[0]) || is_space(value[length - 1])) return line_fit::space_at_end;
  // "KEYWORD: value\n" must come in one read of the reader.
  if (std::strlen(keyword) + 2 + length > longest_line) return line_fit::too_long;
  return line_fit::fits;
}

line_fit path_fit(const char* keyword, const char* path, std::size_t length, bool nested) {
  const line_fit fit = value_fit(keyword, path, length);
  if (fit != line_fit::fits) return fit;
  const std::string text(path, length);
  std::string key;
  if (!folder_key(text.c_str(), key) || key != text) return line_fit::not_a_file_name;
  if (!nested && key.find('/') != std::string::npos) return line_fit::not_a_file_name;
  return line_fit::fits;
}
