#include "config/line_text.h"

#include <cstring>

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* skip_space(const char* text) {
  while (is_space(*text)) ++text;
  return text;
}

bool matches_keyword(const char* line, const char* keyword) {
  for (; *keyword != '\0'; ++line, ++keyword) {
    const char c = (*line >= 'a' && *line <= 'z') ? static_cast<char>(*line - 'a' + 'A') : *line;
    if (c != *keyword) return false;  // also stops at the end of a shorter line
  }
  return true;
}

char* get_value(char* text) {
  while (is_space(*text)) ++text;
  if (*text != ':') return nullptr;
  ++text;
  while (is_space(*text)) ++text;
  if (*text == '\0') return nullptr;
  char* end = text + std::strlen(text);
  while (is_space(end[-1])) --end;  // stops at the value's first byte, which is not whitespace
  *end = '\0';
  return text;
}
