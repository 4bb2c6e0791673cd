// Whether a person reads what a tool says, and in which language: the notes
// after a message are for a person alone, in Japanese where the user's
// language is Japanese.
#pragma once

#include <cstdio>

// Whether the stream is a terminal, or on Windows a console.
bool is_console(std::FILE* stream);

// Whether the user's language is Japanese: on Windows the user's interface
// language; elsewhere the locale that the first of LC_ALL, LC_MESSAGES and
// LANG to be set and not empty names (japanese_locale).
bool user_reads_japanese();

// Whether a locale's name is Japanese in UTF-8 or in no character set
// named: "ja", "ja_JP", "ja_JP.UTF-8", "ja_JP.utf8@mod"; not
// "ja_JP.eucJP", whose terminal would not show UTF-8.
bool japanese_locale(const char* name);
