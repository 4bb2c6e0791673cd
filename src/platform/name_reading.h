// How Windows reads the bytes of a name or of a message as text: UTF-8
// first, then the system's ANSI code page, in which Japanese Windows and its
// editors save "ANSI" text. The rule is here, free of any system call, for
// the Windows file and console calls to follow; everywhere else a name is
// its bytes.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/utf8.h"  // is_utf8: UTF-8 as Windows takes it too

enum class name_reading { utf8, code_page };

// Which reading of a path names the file: UTF-8 when the bytes are UTF-8,
// unless no file has that name and one has the code page's; the code page's
// when they are not UTF-8. A name valid in both readings is therefore the
// UTF-8 one whenever that file is there, or when neither is (a name to
// create). `has_file(reading)` is asked only when the answer matters: never
// for ASCII, the same name in every code page Windows has.
template <typename has_file_function>
name_reading path_reading(std::string_view bytes, has_file_function has_file) {
  if (!is_utf8(bytes)) return name_reading::code_page;
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      return !has_file(name_reading::utf8) && has_file(name_reading::code_page)
                 ? name_reading::code_page
                 : name_reading::utf8;
    }
  }
  return name_reading::utf8;
}

// Text as a console shows it: line by line, each with its line feed, a line
// that is UTF-8 read so and any other in the code page, so that a name that
// is not UTF-8 shows as it was written. `each(line, reading)`.
template <typename line_function>
void each_console_line(std::string_view text, line_function each) {
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    const std::size_t length = feed == std::string_view::npos ? text.size() : feed + 1;
    const std::string_view line = text.substr(0, length);
    each(line, is_utf8(line) ? name_reading::utf8 : name_reading::code_page);
    text.remove_prefix(length);
  }
}
