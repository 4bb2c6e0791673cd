/*
 * Makes a note's line from the catalogue text of its kind, filling in the placeholders. note_line
 * checks nothing as it goes: it takes the kind as an index and each brace as the start of a
 * three-character placeholder. It can do so because the static_asserts stop the build when a
 * catalogue is out of order or a placeholder is malformed.
 */
#include "tool/note_words.h"

#include <iterator>

#include "tool/notes_en.h"
#include "tool/notes_ja.h"

namespace {

// Whether a text holds each of the first `arguments` placeholders, and no
// other: {1} to {9}, a brace being nothing else in a note.
constexpr bool holds_arguments(const char* text, int arguments) {
  bool used[10] = {};
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c != '{' && *c != '}') continue;
    // Tested left to right, so a text that ends after a brace fails at its terminator and nothing
    // past it is read.
    if (*c == '}' || c[1] < '1' || c[1] > '9' || c[2] != '}') return false;
    const int n = c[1] - '0';
    if (n > arguments) return false;
    used[n] = true;
    c += 2;
  }
  for (int n = 1; n <= arguments; ++n) {
    if (!used[n]) return false;
  }
  return true;
}

template <std::size_t count>
constexpr bool catalogue_holds(const note_words (&catalogue)[count]) {
  if (count != note_kind_count) return false;
  for (std::size_t k = 0; k < count; ++k) {
    if (catalogue[k].kind != note_kinds[k].kind) return false;
    if (!holds_arguments(catalogue[k].text, note_kinds[k].arguments)) return false;
  }
  return true;
}
static_assert(catalogue_holds(notes_en), "notes_en.h: a note kind, or an argument, is missing");
static_assert(catalogue_holds(notes_ja), "notes_ja.h: a note kind, or an argument, is missing");

}  // namespace

std::string note_line(const note& n, note_language language) {
  const bool japanese = language == note_language::japanese;
  const std::size_t k = static_cast<std::size_t>(n.kind);
  std::string line = japanese ? note_lead_ja : note_lead_en;
  for (const char* c = japanese ? notes_ja[k].text : notes_en[k].text; *c != '\0'; ++c) {
    if (*c != '{') {
      line += *c;
      continue;
    }
    // {3} gives index 2; an argument the note lacks adds nothing.
    const auto argument = static_cast<std::size_t>(c[1] - '1');
    if (argument < n.arguments.size()) line += n.arguments[argument];
    c += 2;
  }
  return line + "\n";
}
