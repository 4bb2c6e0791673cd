#include "format/name_text.h"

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

}  // namespace

std::size_t text_character_at(const std::uint8_t* name, std::size_t length, std::size_t at) {
  const std::string_view bytes(reinterpret_cast<const char*>(name) + at, length - at);
  char32_t code_point = 0;
  const std::size_t character = utf8_character(bytes, code_point);
  if (character == 0) return 0;
  const bool shown =
      character == 1 ? name[at] >= 0x20 && name[at] < 0x7F : shows_as_itself(code_point);
  return shown ? character : 0;
}
