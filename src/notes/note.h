// What a tool says beside its end on a person's console, and the page beside
// a refusal: a note, found from the failure and what the disk shows, as a
// value (its kind and its arguments), which each says in its own words.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

// Every note, one line each: X(kind, arguments), the arguments in order after
// it. A kind the tools say has its words in each of their catalogues
// (src/tool/notes_*.h); the page says those it knows of in its own.
#define QUENTARO_NOTE_KINDS(X)                                                              \
  X(empty_file, 1)         /* the path: a file of 0 bytes */                                \
  X(folder_named, 1)       /* the path: a folder, not a file */                             \
  X(in_quotes, 2)          /* the path in its quotes, and without them */                   \
  X(backslashes, 2)        /* the path, and the path with '/' for each '\\' */              \
  X(beside_config, 2)      /* the path, and the configuration's folder where it is */       \
  X(beside_config_drop, 2) /* the same, where a configuration can be dropped on the tool */ \
  X(near_name, 2)          /* the path, and the path of the file nearly so named */         \
  X(no_config, 2)          /* the configuration, and the folder it was looked for in */     \
  X(no_config_drop, 2)     /* the same, where a configuration can be dropped on the tool */ \
  X(config_utf16, 1)       /* the configuration, saved as UTF-16 */                         \
  X(usual_key_name, 3)     /* the button, the name given, the key it is called here */      \
  X(near_key_name, 3)      /* the button, the name given, the key nearly so named */        \
  X(key_names, 2)          /* the button, and every key's name */                           \
  X(name_cut, 5)           /* the line, the title, the value's bytes, the bytes kept, the   \
                              name kept as quentaro-list quotes it */                       \
  X(name_cut_splits, 5)    /* the same, where the cut falls inside a character */

#define QUENTARO_NOTE_NAME(name, arguments) name,
enum class note_kind { QUENTARO_NOTE_KINDS(QUENTARO_NOTE_NAME) };
#undef QUENTARO_NOTE_NAME

struct note_kind_facts {
  note_kind kind;
  const char* name;  // as the page calls it
  int arguments;
};

#define QUENTARO_NOTE_FACTS(name, arguments) {note_kind::name, #name, arguments},
inline constexpr note_kind_facts note_kinds[] = {QUENTARO_NOTE_KINDS(QUENTARO_NOTE_FACTS)};
#undef QUENTARO_NOTE_FACTS
inline constexpr std::size_t note_kind_count = std::size(note_kinds);

constexpr const note_kind_facts& facts_of(note_kind kind) {
  return note_kinds[static_cast<std::size_t>(kind)];
}

struct note {
  note_kind kind;
  std::vector<std::string> arguments;  // as many as its kind has, each a text

  bool operator==(const note&) const = default;
};
