#include "format/directory_entry.h"

#include <cstring>
#include <iterator>
#include <string_view>

#include "common/utf8.h"

namespace {

// The characters a quoted name shows as themselves beyond printable ASCII:
// whole blocks of letters, marks, numbers, punctuation and symbols that are
// assigned throughout, in the scripts titles are written in (Latin, Greek,
// Cyrillic, Japanese, Chinese, Korean) and the common symbols. Everything
// else is escaped byte by byte: controls, spaces of other widths (the
// ideographic space aside), format characters such as the bidirectional
// overrides, private use, unassigned code points, other scripts.
struct code_range {
  char32_t first;
  char32_t last;
};
// clang-format off
constexpr code_range shown_ranges[] = {
    // Latin-1 but its no-break space and soft hyphen; Latin Extended-A and
    // -B, IPA, modifier letters, combining marks
    {0x00A1, 0x00AC}, {0x00AE, 0x036F},
    // Greek and Cyrillic
    {0x0370, 0x0377}, {0x037A, 0x037F}, {0x0384, 0x038A}, {0x038C, 0x038C}, {0x038E, 0x03A1},
    {0x03A3, 0x04FF},
    // Latin Extended Additional
    {0x1E00, 0x1EFF},
    // General Punctuation's marks, without its spaces, separators and format characters
    {0x2010, 0x2027}, {0x2030, 0x205E},
    // currency; letterlike, number forms, arrows, mathematics, technical
    {0x20A0, 0x20BF}, {0x2100, 0x218B}, {0x2190, 0x23FF},
    // enclosed alphanumerics, box drawing, blocks, shapes, symbols, dingbats
    {0x2460, 0x27BF},
    // CJK punctuation (the ideographic space among it), kana, enclosed CJK,
    // CJK compatibility, CJK ideographs, Hangul, compatibility ideographs
    {0x3000, 0x303F}, {0x3041, 0x3096}, {0x3099, 0x30FF}, {0x31F0, 0x321E}, {0x3220, 0x4DBF},
    {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3}, {0xF900, 0xFA6D}, {0xFA70, 0xFAD9},
    // full and half width forms
    {0xFF01, 0xFFBE}, {0xFFC2, 0xFFC7}, {0xFFCA, 0xFFCF}, {0xFFD2, 0xFFD7}, {0xFFDA, 0xFFDC},
    {0xFFE0, 0xFFE6}, {0xFFE8, 0xFFEE},
    // pictographs and emoticons
    {0x1F300, 0x1F64F},
};
// clang-format on

constexpr bool ranges_rise() {
  for (std::size_t i = 1; i < std::size(shown_ranges); ++i) {
    if (shown_ranges[i].first <= shown_ranges[i - 1].last) return false;
  }
  return true;
}
static_assert(ranges_rise());

bool shows_as_itself(char32_t c) {
  for (const code_range& range : shown_ranges) {
    if (c < range.first) return false;
    if (c <= range.last) return true;
  }
  return false;
}

void put_u32_le(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
  at[2] = static_cast<std::uint8_t>(value >> 16);
  at[3] = static_cast<std::uint8_t>(value >> 24);
}

}  // namespace

std::uint32_t directory_offset(int title_count, std::int32_t data_offset) {
  return static_cast<std::uint32_t>(title_count + 1) * entry_size +
         static_cast<std::uint32_t>(data_offset);
}

void encode_entry(const title_record& title, int title_count, std::uint8_t (&entry)[entry_size]) {
  std::memcpy(entry, title.name, name_length);
  put_u32_le(entry + entry_offset_at, directory_offset(title_count, title.data_offset));
  for (int slot = 0; slot < key_slot_count; ++slot) {
    std::uint8_t* at = entry + entry_keys_at + 2 * static_cast<std::size_t>(slot);
    at[0] = static_cast<std::uint8_t>(title.key_mask[slot]);
    at[1] = static_cast<std::uint8_t>(key_row_base + title.key_row[slot]);
  }
}

void encode_end_entry(int title_count, std::int32_t tape_total, std::uint8_t (&entry)[entry_size]) {
  std::memset(entry, 0, entry_size);
  put_u32_le(entry + entry_offset_at, directory_offset(title_count, tape_total));
}

std::uint32_t entry_offset(const std::uint8_t* entry) {
  const std::uint8_t* at = entry + entry_offset_at;
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

key_slot_bytes entry_key_slot(const std::uint8_t* entry, int slot) {
  const std::uint8_t* at = entry + entry_keys_at + 2 * static_cast<std::size_t>(slot);
  return {at[0], at[1]};
}

const key_name* slot_key(key_slot_bytes slot) {
  if (slot.unassigned()) return nullptr;
  return key_at(slot.row_byte - key_row_base, slot.mask);  // no key has a row outside 0 to 9
}

void append_escaped_byte(std::string& text, std::uint8_t byte) {
  static constexpr char hex[] = "0123456789ABCDEF";
  text += "\\x";
  text += hex[byte >> 4];
  text += hex[byte & 0xF];
}

std::string quote_name(const std::uint8_t* name) {
  std::size_t length = 0;
  while (length < name_length && name[length] != 0) ++length;
  const std::string_view bytes(reinterpret_cast<const char*>(name), length);
  std::string text = "\"";
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<std::uint8_t>(bytes[i]);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += static_cast<char>(c);
      ++i;
      continue;
    }
    char32_t code_point = 0;
    const std::size_t character = utf8_character(bytes.substr(i), code_point);
    const bool shown = character == 1 ? c >= 0x20 && c < 0x7F : shows_as_itself(code_point);
    if (character > 0 && shown) {
      text.append(bytes.substr(i, character));
      i += character;
      continue;
    }
    // Every byte of a character not shown, and a byte that begins none.
    for (const std::size_t end = i + (character > 0 ? character : 1); i < end; ++i) {
      append_escaped_byte(text, static_cast<std::uint8_t>(bytes[i]));
    }
  }
  return text + "\"";
}
