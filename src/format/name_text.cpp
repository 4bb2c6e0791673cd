#include "format/name_text.h"

namespace {

// The lead byte's length of sequence and the least code point it may
// encode (a smaller one is an overlong form); 0 for a byte that leads none.
struct lead_byte {
  std::size_t length;
  std::uint32_t least;
  std::uint32_t bits;
};

lead_byte lead_of(std::uint8_t byte) {
  if (byte < 0x80) return {1, 0, byte};
  if ((byte & 0xE0) == 0xC0) return {2, 0x80, byte & 0x1Fu};
  if ((byte & 0xF0) == 0xE0) return {3, 0x800, byte & 0x0Fu};
  if ((byte & 0xF8) == 0xF0) return {4, 0x10000, byte & 0x07u};
  return {0, 0, 0};
}

// C0, DEL and C1: characters that would move or hide the text around them.
bool is_control(std::uint32_t code) { return code < 0x20 || (code >= 0x7F && code < 0xA0); }

}  // namespace

std::size_t text_character_at(const std::uint8_t* name, std::size_t length, std::size_t at) {
  const lead_byte lead = lead_of(name[at]);
  if (lead.length == 0 || lead.length > length - at) return 0;
  std::uint32_t code = lead.bits;
  for (std::size_t i = 1; i < lead.length; ++i) {
    const std::uint8_t next = name[at + i];
    if ((next & 0xC0) != 0x80) return 0;
    code = code << 6 | (next & 0x3Fu);
  }
  const bool surrogate = code >= 0xD800 && code < 0xE000;
  if (code < lead.least || code > 0x10FFFF || surrogate || is_control(code)) return 0;
  return lead.length;
}
