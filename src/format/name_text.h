// How a title's stored name reads as text: which of its bytes are characters
// that can be shown as themselves, and which are bytes that are not text.
#pragma once

#include <cstddef>
#include <cstdint>

// The length of the character that begins at `at` of the `length` bytes of
// `name`, where it is UTF-8 that shows as itself (printable ASCII, or one of
// the letters, marks, numbers, punctuation and symbols of the scripts titles
// are written in), or 0 for a byte that is not text: not UTF-8, one of a
// character cut short at the end of the bytes, or one of a character that
// does not show (a control, a format character, private use, unassigned).
// quentaro-list quotes a name by it, and the page's listing shows one by it.
std::size_t text_character_at(const std::uint8_t* name, std::size_t length, std::size_t at);
