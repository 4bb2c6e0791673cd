#include "web/folder_path.h"

#include <cstddef>

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

bool resolve_in_folder(const char* path, const folder_tree& tree, std::string& key) {
  key.clear();
  if (*path == '\0' || is_separator(*path)) return false;
  for (;;) {
    const char* end = path;
    while (*end != '\0' && !is_separator(*end)) ++end;
    const auto length = static_cast<std::size_t>(end - path);
    if (length == 2 && path[0] == '.' && path[1] == '.') {
      if (key.empty()) return false;
      const std::size_t slash = key.rfind('/');
      key.erase(slash == std::string::npos ? 0 : slash);
    } else if (length != 0 && !(length == 1 && path[0] == '.')) {
      if (!key.empty()) key += '/';
      key.append(path, length);
    }
    if (*end == '\0') break;
    // A separator follows: what the parts so far name must be a folder, as
    // the system asks of each part before the last. The folder itself is one.
    if (!key.empty() && !tree.is_folder(key)) return false;
    path = end + 1;
  }
  return !key.empty();
}
