// Whether a value can stand on a configuration line the page writes, so that
// the reader takes back exactly that value: the page asks before it writes.
#pragma once

#include <cstddef>

// Every answer, one line each: X(name), by which the page knows it too.
// breaks_line: a line feed or a NUL would end the line inside the value;
// space_at_end: whitespace at its start or end, which the reader cuts off;
// too_long: the line would be longer than one read takes; not_a_file_name:
// as a path, it names another file or a folder (a backslash, '.', '..',
// empty parts).
#define QUENTARO_LINE_FITS(X) \
  X(fits)                     \
  X(breaks_line)              \
  X(space_at_end)             \
  X(too_long)                 \
  X(not_a_file_name)          \
  X(empty)

#define QUENTARO_LINE_FIT(name) name,
enum class line_fit { QUENTARO_LINE_FITS(QUENTARO_LINE_FIT) };
#undef QUENTARO_LINE_FIT

#define QUENTARO_LINE_FIT_NAME(name) #name,
inline constexpr const char* line_fit_names[] = {QUENTARO_LINE_FITS(QUENTARO_LINE_FIT_NAME)};
#undef QUENTARO_LINE_FIT_NAME

// The value as written after "KEYWORD: " on a line of its own.
line_fit value_fit(const char* keyword, const char* value, std::size_t length);

// A file's name as a path of that line: as value_fit, and it must name the
// very file of that name at the folder's top, or the file of that path
// inside it when `nested` is true.
line_fit path_fit(const char* keyword, const char* path, std::size_t length, bool nested);
