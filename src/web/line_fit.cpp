#include "web/line_fit.h"

#include <cstring>
#include <string>

#include "config/config_syntax.h"
#include "config/line_text.h"
#include "web/folder_path.h"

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

namespace {

// The folder a path of the page's form is read in: the path is a file's
// name, or the path of a file that a folder holds, so every part before
// its last is a folder there.
class folders_to_the_file : public folder_tree {
 public:
  bool is_folder(const std::string&) const override { return true; }
};

}  // namespace

line_fit path_fit(const char* keyword, const char* path, std::size_t length, bool nested) {
  const line_fit fit = value_fit(keyword, path, length);
  if (fit != line_fit::fits) return fit;
  const std::string text(path, length);
  std::string key;
  if (!resolve_in_folder(text.c_str(), folders_to_the_file(), key) || key != text)
    return line_fit::not_a_file_name;
  if (!nested && key.find('/') != std::string::npos) return line_fit::not_a_file_name;
  return line_fit::fits;
}
