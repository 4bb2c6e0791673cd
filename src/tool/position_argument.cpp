/*
 * Builds the number digit by digit, so "12x" returns false but leaves 12 in `position`.
 */
#include "tool/position_argument.h"

bool parse_position(const std::string& text, std::uint64_t& position) {
  if (text.empty() || text.size() > 19) return false;
  position = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    position = position * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}
