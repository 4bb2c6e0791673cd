// How a title's stored name reads as text: which of its bytes are characters
// that can be shown as themselves, and which are bytes that are not text.
#pragma once

#include <cstddef>
#include <cstdint>

// The length of the character that begins at `at` of the `length` bytes of
// `name`, where it is UTF-8 that can be shown (no control character), or 0
// for a byte that is not text: not UTF-8, one of a character cut short at
// the end of the bytes, or a control character's.
std::size_t text_character_at(const std::uint8_t* name, std::size_t length, std::size_t at);
