// The key name table: the 64 named keys of the emulated computer's keyboard,
// each with its row in the keyboard matrix (0 to 9) and its bit in that row.
#pragma once

#include <cstdint>

struct key_name {
  const char* name;
  std::int32_t row;
  std::int32_t mask;  // one bit, 0x80 down to 0x01
};

inline constexpr int key_name_count = 64;

// Row by row, and within a row from mask 0x80 down.
extern const key_name key_names[key_name_count];

// The key at this row and mask; null when no named key is there.
const key_name* key_at(std::int32_t row, std::int32_t mask);
