// The title directory's 32-byte entries as they stand in the image: name,
// data offset counted from the directory, and six two-byte key slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "format/key_names.h"
#include "format/title_catalogue.h"

// The console's cartridge space, which an image may be larger than.
inline constexpr std::uint64_t cartridge_space = std::uint64_t{32} << 20;

inline constexpr std::size_t entry_size = 32;
inline constexpr std::size_t entry_offset_at = 16;
inline constexpr std::size_t entry_keys_at = 20;
inline constexpr std::uint8_t key_row_base = 0xF0;  // a slot's second byte is 0xF0 plus the row

// Where a title's tape data begins, counted from the directory's first byte:
// past the entries of all `title_count` titles and the end entry.
std::uint32_t directory_offset(int title_count, std::int32_t data_offset);

void encode_entry(const title_record& title, int title_count, std::uint8_t (&entry)[entry_size]);

// All zero but the data offset, which points just past the last tape image.
void encode_end_entry(int title_count, std::int32_t tape_total, std::uint8_t (&entry)[entry_size]);

// The data offset of an entry as it stands in the image.
std::uint32_t entry_offset(const std::uint8_t* entry);

// A key slot as it stands in an entry; unassigned is row 0 with mask 0.
struct key_slot_bytes {
  std::uint8_t mask;
  std::uint8_t row_byte;

  bool unassigned() const { return mask == 0 && row_byte == key_row_base; }
};

key_slot_bytes entry_key_slot(const std::uint8_t* entry, int slot);

// The named key a slot holds; null when it is unassigned or holds no named key.
const key_name* slot_key(key_slot_bytes slot);

// How many bytes of an entry's name stand before its first NUL (at most 16).
std::size_t stored_name_length(const std::uint8_t* name);

// A name as it stands in an entry (up to its first NUL, at most 16 bytes), in
// double quotes: '"' and '\' escaped with a '\', a character of UTF-8 that
// shows as itself (printable ASCII, and the letters and signs of the table in
// directory_entry.cpp) as it is, and every other byte as \xHH, a character
// cut short at the end among them.
std::string quote_name(const std::uint8_t* name);

// A byte written as \xHH, in capitals, where a quoted text cannot hold it:
// in a quoted name, and in a comment the unpacker writes.
void append_escaped_byte(std::string& text, std::uint8_t byte);
