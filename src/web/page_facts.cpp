// What the page asks the module rather than keep copies of the C++: named
// numbers (failure kinds, roles, host ids, limits) and what a line can carry.
#include <cstring>
#include <string>

#include "common/failure.h"
#include "config/line_text.h"
#include "config/title_catalogue.h"
#include "list/listing.h"
#include "web/host.h"
#include "web/line_fit.h"

namespace {

void constant(const char* group, const char* name, int value) {
  host_constant(group, std::strlen(group), name, std::strlen(name), value);
}

void kind(const char* name, failure_kind value) {
  constant("failure", name, static_cast<int>(value));
}

}  // namespace

QUENTARO_EXPORT(constants) void constants() {
  kind("none", failure_kind::none);
  kind("config_not_found", failure_kind::config_not_found);
  kind("cannot_read", failure_kind::cannot_read);
  kind("no_title", failure_kind::no_title);
  kind("no_tape_image", failure_kind::no_tape_image);
  kind("core_not_found", failure_kind::core_not_found);
  kind("no_ipl_rom", failure_kind::no_ipl_rom);
  kind("parameter_missing", failure_kind::parameter_missing);
  kind("cannot_find", failure_kind::cannot_find);
  kind("too_many_titles", failure_kind::too_many_titles);
  kind("changed_while_writing", failure_kind::changed_while_writing);
  kind("out_of_memory", failure_kind::out_of_memory);
  constant("role", "core", role_core);
  constant("role", "ipl_rom", role_ipl_rom);
  constant("role", "tape", role_tape);
  constant("subject", "core", subject_core);
  constant("subject", "ipl_rom", subject_ipl_rom);
  constant("subject", "titles", subject_titles);
  constant("subject", "tapes", subject_tapes);
  constant("subject", "tape", subject_tape);
  constant("host", "no_file", host_no_file);
  constant("host", "folder", host_folder);
  constant("fit", "fits", static_cast<int>(line_fit::fits));
  constant("fit", "breaks_line", static_cast<int>(line_fit::breaks_line));
  constant("fit", "space_at_end", static_cast<int>(line_fit::space_at_end));
  constant("fit", "too_long", static_cast<int>(line_fit::too_long));
  constant("fit", "not_a_file_name", static_cast<int>(line_fit::not_a_file_name));
  constant("fit", "empty", static_cast<int>(line_fit::empty));
  constant("limit", "name_bytes", static_cast<int>(name_length));
  constant("limit", "titles", max_titles);
  constant("limit", "cartridge_space", static_cast<int>(cartridge_space));
}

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
