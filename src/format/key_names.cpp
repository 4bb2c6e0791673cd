/*
 * Holds the fixed key table and finds a key in it by row and mask, with a plain scan from the
 * first entry.
 */
#include "format/key_names.h"

// One keyboard row to a paragraph, as the table is read.
// clang-format off
const key_name key_names[key_name_count] = {
    {"KANA", 0, 0x80}, {"GRAPH", 0, 0x40}, {"=", 0, 0x20},     {"EISU", 0, 0x10},
    {";", 0, 0x04},    {":", 0, 0x02},     {"CR", 0, 0x01},

    {"Y", 1, 0x80},    {"Z", 1, 0x40},     {"@", 1, 0x20},     {"(", 1, 0x10},
    {")", 1, 0x08},

    {"Q", 2, 0x80},    {"R", 2, 0x40},     {"S", 2, 0x20},     {"T", 2, 0x10},
    {"U", 2, 0x08},    {"V", 2, 0x04},     {"W", 2, 0x02},     {"X", 2, 0x01},

    {"I", 3, 0x80},    {"J", 3, 0x40},     {"K", 3, 0x20},     {"L", 3, 0x10},
    {"M", 3, 0x08},    {"N", 3, 0x04},     {"O", 3, 0x02},     {"P", 3, 0x01},

    {"A", 4, 0x80},    {"B", 4, 0x40},     {"C", 4, 0x20},     {"D", 4, 0x10},
    {"E", 4, 0x08},    {"F", 4, 0x04},     {"G", 4, 0x02},     {"H", 4, 0x01},

    {"1", 5, 0x80},    {"2", 5, 0x40},     {"3", 5, 0x20},     {"4", 5, 0x10},
    {"5", 5, 0x08},    {"6", 5, 0x04},     {"7", 5, 0x02},     {"8", 5, 0x01},

    {"*", 6, 0x80},    {"+", 6, 0x40},     {"-", 6, 0x20},     {"SPACE", 6, 0x10},
    {"0", 6, 0x08},    {"9", 6, 0x04},     {",", 6, 0x02},     {".", 6, 0x01},

    {"INS", 7, 0x80},  {"DEL", 7, 0x40},   {"?", 7, 0x02},     {"/", 7, 0x01},

    {"BREAK", 8, 0x80}, {"CTRL", 8, 0x40}, {"SHIFT", 8, 0x01},

    {"F1", 9, 0x80},   {"F2", 9, 0x40},    {"F3", 9, 0x20},    {"F4", 9, 0x10},
    {"F5", 9, 0x08},
};
// clang-format on

const key_name* key_at(std::int32_t row, std::int32_t mask) {
  // Both values must match exactly: row 4 with mask 0x40 gives B, but mask 0xC0, two bits at once,
  // gives nothing, since each entry holds a single bit. The pointer returned is into the table
  // itself, so callers must not free it.
  for (const key_name& key : key_names) {
    if (key.row == row && key.mask == mask) return &key;
  }
  // Reached for gaps in the matrix too, such as row 1 with mask 0x04, and for rows outside the
  // table.
  return nullptr;
}
