// Reading a configuration line as C text: the whitespace test, keyword
// matching, and get_value, which cuts a keyword's value out of its line.
#pragma once

// Space, tab, line feed, vertical tab, form feed and carriage return; never
// a byte of 0x80 or above.
bool is_space(char c);

const char* skip_space(const char* text);

// Whether the line begins with the keyword, an upper-case ASCII word,
// compared over the keyword's length without regard to letter case.
bool matches_keyword(const char* line, const char* keyword);

// Whether two texts are equal over their whole length, ASCII letters
// compared without regard to case.
bool same_text_ignoring_case(const char* a, const char* b);

// Given the line from the byte just after a keyword: the value after the
// colon with surrounding whitespace cut off (the end is cut in place), or
// null when there is no colon or nothing after it.
char* get_value(char* text);
