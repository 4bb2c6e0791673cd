// The notes in the tools' words: one catalogue per language (notes_en.h,
// notes_ja.h), an entry for each note kind in the kinds' order, each a text
// in which {1} to {9} stand for the note's arguments; checked when compiled
// to hold every kind and every argument.
#pragma once

#include <string>

#include "notes/note.h"

struct note_words {
  note_kind kind;
  const char* text;
};

enum class note_language { english, japanese };

// A note as its line, in the language, line feed included.
std::string note_line(const note& n, note_language language);
