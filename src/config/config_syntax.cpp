#include "config/config_syntax.h"

#include "config/line_text.h"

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

const key_name* find_key(const char* name) {
  for (const key_name& key : key_names) {
    if (same_text_ignoring_case(name, key.name)) return &key;
  }
  return nullptr;
}
