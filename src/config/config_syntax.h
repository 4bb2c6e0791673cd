// The configuration's syntax, written once for the reader, the writers and
// the page: the keywords and the buttons they name, the comment mark, how
// long a line one read takes is, that read itself, and the escape of a byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/disk.h"
#include "format/key_names.h"
#include "format/title_catalogue.h"

// Every keyword, one line each: X(name, word), in the order the reader
// tries them (the first that begins a line takes it, so none may begin one
// after it: checked below). `name` is how the code and the page call it,
// and names its reader, read_<name> in config_reader.cpp; the buttons
// follow in key slot order.
#define QUENTARO_KEYWORDS(X) \
  X(core, "CORE")            \
  X(ipl_rom, "IPLROM")       \
  X(title, "TITLE")          \
  X(tape, "TAPEIMG")         \
  X(a, "A")                  \
  X(b, "B")                  \
  X(l, "L")                  \
  X(r, "R")                  \
  X(start, "START")

#define QUENTARO_KEYWORD_ID(name, word) keyword_##name,
enum config_keyword { QUENTARO_KEYWORDS(QUENTARO_KEYWORD_ID) keyword_count };
#undef QUENTARO_KEYWORD_ID

#define QUENTARO_KEYWORD_WORD(name, word) word,
inline constexpr const char* keyword_words[keyword_count] = {
    QUENTARO_KEYWORDS(QUENTARO_KEYWORD_WORD)};
#undef QUENTARO_KEYWORD_WORD

#define QUENTARO_KEYWORD_NAME(name, word) #name,
inline constexpr const char* keyword_names[keyword_count] = {
    QUENTARO_KEYWORDS(QUENTARO_KEYWORD_NAME)};
#undef QUENTARO_KEYWORD_NAME

// Whether `word` begins with `start`, as the reader matches a line.
constexpr bool begins_with(const char* word, const char* start) {
  for (; *start != '\0'; ++word, ++start) {
    if (*word != *start) return false;
  }
  return true;
}

// Whether a keyword begins one that the reader tries after it, which would
// then never be read (a LOAD after L).
constexpr bool keyword_hides_a_later_one() {
  for (int k = 0; k < keyword_count; ++k) {
    for (int later = k + 1; later < keyword_count; ++later) {
      if (begins_with(keyword_words[later], keyword_words[k])) return true;
    }
  }
  return false;
}
static_assert(!keyword_hides_a_later_one(),
              "a keyword begins one tried after it, which would never be read: put the longer "
              "first in QUENTARO_KEYWORDS");

// A button is named by its keyword.
inline constexpr int button_count = slot_spare;
static_assert(keyword_start - keyword_a + 1 == button_count);
constexpr config_keyword button_keyword(int slot) {
  return static_cast<config_keyword>(keyword_a + slot);
}
constexpr const char* button_name(int slot) { return keyword_words[button_keyword(slot)]; }

// A line whose first byte, or first byte after whitespace, is this one says nothing.
inline constexpr char comment_mark = '#';

// UTF-8's byte order mark, which a configuration may begin with and which is
// read as if it were not there.
inline constexpr char byte_order_mark[] = "\xEF\xBB\xBF";

// The longest line one read takes whole: its bytes before the line feed. A
// longer one goes on as a line of its own.
inline constexpr std::size_t longest_line = line_capacity - 2;

// One read of a line, which may be taken from bytes that come in pieces:
// takes bytes from `from` (`count` of them) onto the `length` that `line`
// holds, until it holds line_capacity - 1 or has taken a line feed, and then
// sets `ended`. Returns how many it took; the caller ends the line with a NUL.
std::size_t take_line_bytes(const char* from, std::size_t count, char (&line)[line_capacity],
                            std::size_t& length, bool& ended);

// The key a button's line names: the first whose whole name equals `name`,
// letter case aside; null when there is none.
const key_name* find_key(const char* name);
