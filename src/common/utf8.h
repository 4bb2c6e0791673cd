// UTF-8 as every part reads it: no overlong form, no surrogate, nothing past
// U+10FFFF, no character cut short.
#pragma once

#include <cstddef>
#include <string_view>

// The length of the character that `bytes` begin with, with its code point;
// 0 where they begin with none (a byte that begins no character, or one cut
// short or ill-formed).
std::size_t utf8_character(std::string_view bytes, char32_t& code_point);

// Whether the bytes are UTF-8 throughout.
bool is_utf8(std::string_view bytes);
