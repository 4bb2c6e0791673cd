/*
 * Scans NUL-terminated text in place, without a copy or the locale; get_value alone writes to its
 * text, and the pointer it returns lies inside the caller's line.
 */
#include "config/line_text.h"

#include <cstring>

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* skip_space(const char* text) {
  while (is_space(*text)) ++text;
  return text;
}

namespace {

char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool matches_keyword(const char* line, const char* keyword) {
  for (; *keyword != '\0'; ++line, ++keyword) {
    if (to_upper(*line) != *keyword) return false;  // also stops at the end of a shorter line
  }
  return true;
}

bool same_text_ignoring_case(const char* a, const char* b) {
  for (; *a != '\0' || *b != '\0'; ++a, ++b) {
    if (to_upper(*a) != to_upper(*b)) return false;
  }
  return true;
}

char* get_value(char* text) {
  while (is_space(*text)) ++text;
  if (*text != ':') return nullptr;
  ++text;
  while (is_space(*text)) ++text;
  if (*text == '\0') return nullptr;
  // For "abc" and two spaces, end starts 5 bytes in and stops at 3, where the NUL replaces the
  // first trailing space.
  char* end = text + std::strlen(text);
  while (is_space(end[-1])) --end;  // stops at the value's first byte, which is not whitespace
  *end = '\0';
  return text;
}
