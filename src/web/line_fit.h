// Whether a value can stand on a configuration line the page writes, so that
// the reader takes back exactly that value: the page asks before it writes.
#pragma once

#include <cstddef>

enum class line_fit {
  fits,
  breaks_line,      // a line feed or a NUL would end the line inside the value
  space_at_end,     // whitespace at its start or end, which the reader cuts off
  too_long,         // the line would be longer than one read takes
  not_a_file_name,  // as a path, it names another file or a folder: '\', '.', '..', empty parts
  empty,
};

// The value as written after "KEYWORD: " on a line of its own.
line_fit value_fit(const char* keyword, const char* value, std::size_t length);

// A file's name as a path of that line: as value_fit, and it must name the
// very file of that name at the folder's top, or the file of that path
// inside it when `nested` is true.
line_fit path_fit(const char* keyword, const char* path, std::size_t length, bool nested);
