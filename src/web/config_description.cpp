/*
 * Decodes the records in one pass; after a false return, lines still holds those before the bad
 * one.
 */
#include "web/config_description.h"

#include <cstdint>

bool read_config_description(const unsigned char* bytes, std::size_t size,
                             std::vector<config_line>& lines) {
  lines.clear();
  for (std::size_t at = 0; at < size;) {
    if (size - at < 5 || bytes[at] >= keyword_count) return false;
    const int keyword = bytes[at];
    std::uint32_t length = 0;
    for (int i = 4; i >= 1; --i) length = length << 8 | bytes[at + i];
    at += 5;
    // Compared with what is left, since at + length could wrap where size_t has 32 bits.
    if (length > size - at) return false;
    lines.push_back({keyword, std::string(reinterpret_cast<const char*>(bytes + at), length)});
    at += length;
  }
  return true;
}
