// What the page asks the module rather than keep copies of the C++: named
// numbers and texts, and what a line can carry.
#include <cstring>
#include <string>

#include "config/line_text.h"
#include "web/host.h"
#include "web/line_fit.h"
#include "web/page_constants.h"

namespace {

void constant(const char* group, const char* name, int value) {
  host_constant(group, std::strlen(group), name, std::strlen(name), value);
}

void word(const char* group, const char* name, const char* text) {
  host_word(group, std::strlen(group), name, std::strlen(name), text, std::strlen(text));
}

}  // namespace

QUENTARO_EXPORT(constants) void constants() { page_constants(constant, word); }

// Whether the text the page has put at `value` fits a line of `keyword`; as
// a path when `as_path` is 1 (a file at the folder's top) or 2 (one inside it).
QUENTARO_EXPORT(line_fit)
int check_line_fit(const char* keyword, const char* value, std::size_t length, int as_path) {
  const line_fit fit = as_path != 0 ? path_fit(keyword, value, length, as_path == 2)
                                    : value_fit(keyword, value, length);
  return static_cast<int>(fit);
}

// The value the reader takes from a line "KEYWORD: value", whitespace cut
// from its ends, written to `into` (room for `length` bytes); its length.
QUENTARO_EXPORT(line_value)
std::size_t take_line_value(const char* value, std::size_t length, char* into) {
  std::string line = ": ";
  line.append(value, length);
  const char* taken = get_value(line.data());
  if (taken == nullptr) return 0;
  const std::size_t taken_length = std::strlen(taken);
  std::memcpy(into, taken, taken_length);
  return taken_length;
}
