/*
 * Packs catalogue titles into 32-byte directory entries and reads such entries back from raw
 * bytes. Offsets are written and read one byte at a time, lowest first, so the host's byte order
 * does not matter. A key slot goes from entry_key_slot to slot_key, which looks it up in the key
 * name table, while quote_name turns a stored name into printable text.
 */
#include "format/directory_entry.h"

#include <cstring>
#include <iterator>
#include <string_view>

#include "format/name_text.h"

namespace {

void put_u32_le(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
  at[2] = static_cast<std::uint8_t>(value >> 16);
  at[3] = static_cast<std::uint8_t>(value >> 24);
}

}  // namespace

std::uint32_t directory_offset(int title_count, std::int32_t data_offset) {
  // With 2 titles and a data offset of 100 this is 3 × 32 + 100 = 196.
  return static_cast<std::uint32_t>(title_count + 1) * entry_size +
         static_cast<std::uint32_t>(data_offset);
}

// Name, offset and six slots fill all 32 bytes (16 + 4 + 12), so `entry` needs no clearing first.
void encode_entry(const title_record& title, int title_count, std::uint8_t (&entry)[entry_size]) {
  std::memcpy(entry, title.name, name_length);
  put_u32_le(entry + entry_offset_at, directory_offset(title_count, title.data_offset));
  for (int slot = 0; slot < key_slot_count; ++slot) {
    std::uint8_t* at = entry + entry_keys_at + 2 * static_cast<std::size_t>(slot);
    at[0] = static_cast<std::uint8_t>(title.key_mask[slot]);
    // Row 3 is stored as 0xF3, and an unassigned slot as 00 F0, not 00 00.
    at[1] = static_cast<std::uint8_t>(key_row_base + title.key_row[slot]);
  }
}

void encode_end_entry(int title_count, std::int32_t tape_total, std::uint8_t (&entry)[entry_size]) {
  std::memset(entry, 0, entry_size);
  put_u32_le(entry + entry_offset_at, directory_offset(title_count, tape_total));
}

std::uint32_t entry_offset(const std::uint8_t* entry) {
  const std::uint8_t* at = entry + entry_offset_at;
  // Each byte is widened before its shift, as a promoted int could overflow at 24.
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

key_slot_bytes entry_key_slot(const std::uint8_t* entry, int slot) {
  const std::uint8_t* at = entry + entry_keys_at + 2 * static_cast<std::size_t>(slot);
  return {at[0], at[1]};
}

const key_name* slot_key(key_slot_bytes slot) {
  if (slot.unassigned()) return nullptr;
  // A row byte below 0xF0 gives a negative row, which matches no key.
  return key_at(slot.row_byte - key_row_base, slot.mask);  // no key has a row outside 0 to 9
}

void append_escaped_byte(std::string& text, std::uint8_t byte) {
  static constexpr char hex[] = "0123456789ABCDEF";
  text += "\\x";
  text += hex[byte >> 4];
  text += hex[byte & 0xF];
}

std::size_t stored_name_length(const std::uint8_t* name) {
  std::size_t length = 0;
  while (length < name_length && name[length] != 0) ++length;
  return length;
}

std::string quote_name(const std::uint8_t* name) {
  const std::string_view bytes(reinterpret_cast<const char*>(name), stored_name_length(name));
  std::string text = "\"";
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<std::uint8_t>(bytes[i]);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += static_cast<char>(c);
      ++i;
      continue;
    }
    const std::size_t character = text_character_at(name, bytes.size(), i);
    if (character > 0) {
      text.append(bytes.substr(i, character));
      i += character;
      continue;
    }
    // A byte that is not text, one of a character not shown among them.
    append_escaped_byte(text, c);
    // Only one byte is passed, so E2 80 8B, a character not shown, becomes \xE2\x80\x8B in three
    // rounds.
    ++i;
  }
  return text + "\"";
}
