/*
 * Gathers a line across calls, the caller keeping `length` and `ended` between them, and writes
 * bytes as hex escapes.
 */
#include "config/config_syntax.h"

std::size_t take_line_bytes(const char* from, std::size_t count, char (&line)[line_capacity],
                            std::size_t& length, bool& ended) {
  std::size_t taken = 0;
  while (!ended && taken < count) {
    const char c = from[taken++];
    line[length++] = c;
    // Leaves the last byte of `line` free for the NUL.
    ended = c == '\n' || length == line_capacity - 1;
  }
  return taken;
}

void append_escaped_byte(std::string& text, std::uint8_t byte) {
  static constexpr char hex[] = "0123456789ABCDEF";
  text += "\\x";
  text += hex[byte >> 4];
  text += hex[byte & 0xF];
}
