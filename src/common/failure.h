// What stopped a run, as a value. Errors travel back to the entry point as one of
// these; format_message turns it into the single line the user sees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

// Each tool's usage line, in one form: the first line of its help, and for
// the lister and the unpacker the message of a wrong command line, which
// one more of the unpacker's messages ends with.
#define QUENTARO_PACK_USAGE "Usage: quentaro-pack [CONFIG]"
#define QUENTARO_LIST_USAGE "Usage: quentaro-list [--at BYTES] [IMAGE]"
#define QUENTARO_UNPACK_USAGE \
  "Usage: quentaro-unpack (--core FILE | --ipl-rom FILE) [--at BYTES] IMAGE DIR"

// Every failure kind, one line each: X(kind, form, format). `form` is
// at_line when the message begins with the configuration's line, "N: ";
// `format` is the message after that and before its line feed, where %s
// stands for the failure's text, %n for its line (a title's number for the
// titles an unpacking refuses) and %p for its position. A new kind is one
// line here; its message, its name for the page and what the fuzzers know of
// it all come from this list.
#define QUENTARO_FAILURE_KINDS(X)                                                           \
  X(none, plain, "")                                                                        \
  X(config_not_found, plain, "Config file '%s' was not found")                              \
  X(cannot_read, plain, "Cannot read '%s'")                                                 \
  X(no_title, at_line, "No title was specified")                                            \
  X(no_tape_image, at_line, "No tape image file was specified")                             \
  X(core_not_found, plain, "Emulator core file '%s' was not found")                         \
  X(no_ipl_rom, plain, "No IPL ROM image was specified")                                    \
  X(parameter_missing, at_line, "Parameter missing")                                        \
  X(cannot_find, at_line, "Cannot find '%s'")                                               \
  X(too_many_titles, plain, "Too many titles")                                              \
  X(title_first, at_line, "'TITLE' identifier should appear first")                         \
  X(illegal_identifier, at_line, "Illegal identifier")                                      \
  X(too_many_tapes, at_line, "Too many tape image files")                                   \
  X(too_much_tape_data, at_line, "Too much tape image data")                                \
  X(unknown_key, at_line, "Unknown key identifier: '%s'")                                   \
  X(cannot_create_output, plain, "Cannot create an output file")                            \
  X(cannot_write_output, plain, "Cannot write the output file")                             \
  X(changed_while_writing, plain, "'%s' changed while the image was being written")         \
  X(out_of_memory, plain, "Not enough memory to copy '%s'")                                 \
  /* quentaro-list's own; cannot_read serves it too. */                                     \
  X(image_not_found, plain, "Image file '%s' was not found")                                \
  X(image_not_a_file, plain, "Image file '%s' is not a regular file")                       \
  X(image_empty, plain, "Image file '%s' is empty")                                         \
  X(no_directory, plain, "No title directory found in '%s'")                                \
  X(no_directory_at, plain, "No title directory at byte %p of '%s'")                        \
  X(cannot_write_listing, plain, "Cannot write the listing")                                \
  X(list_usage, plain, QUENTARO_LIST_USAGE)                                                 \
  X(no_memory_to_read, plain, "Not enough memory to read '%s'")                             \
  /* Unpacking an image into a folder */                                                    \
  X(ipl_rom_not_found, plain, "IPL ROM image '%s' was not found")                           \
  X(core_not_at_start, plain, "The image does not begin with the emulator core '%s'")       \
  X(core_leaves_no_ipl_rom, plain,                                                          \
    "The emulator core '%s' leaves no room for an IPL ROM before the directory")            \
  X(ipl_rom_not_before_directory, plain,                                                    \
    "The image does not hold the IPL ROM image '%s' just before its directory")             \
  X(ipl_rom_leaves_no_core, plain,                                                          \
    "The IPL ROM image '%s' leaves no room for an emulator core before it")                 \
  X(title_name_empty, plain, "Title %n %s cannot be configured: its name is empty")         \
  X(title_name_line_break, plain,                                                           \
    "Title %n %s cannot be configured: its name holds a line feed or carriage return")      \
  X(title_name_leading_space, plain,                                                        \
    "Title %n %s cannot be configured: its name begins with whitespace")                    \
  X(title_name_trailing_space, plain,                                                       \
    "Title %n %s cannot be configured: its name ends with whitespace")                      \
  X(title_name_after_nul, plain,                                                            \
    "Title %n %s cannot be configured: its name holds bytes after a NUL")                   \
  X(title_sixth_slot, plain, "Title %n %s cannot be configured: its sixth key slot is set") \
  X(title_no_data, plain, "Title %n %s cannot be configured: it has no tape data")          \
  X(folder_exists, plain, "'%s' already exists")                                            \
  X(cannot_create_folder, plain, "Cannot create the folder '%s'")                           \
  X(cannot_write_folder, plain, "Cannot write the folder '%s'")                             \
  X(unpack_usage, plain, QUENTARO_UNPACK_USAGE)                                             \
  X(unpack_without_given_part, plain,                                                       \
    "Either --core or --ipl-rom is needed: the emulator core or the IPL ROM that the "      \
    "image was packed with\n" QUENTARO_UNPACK_USAGE)                                        \
  X(cannot_write_help, plain, "Cannot write to standard output")                            \
  /* quentaro-pack in a window of its own, given a configuration elsewhere */               \
  X(cannot_enter_folder, plain, "Cannot enter the folder of '%s'")

// What a refusal is about, as the reader, the writer or the unpacker knows
// it when it refuses: a part of the configuration, or none.
#define QUENTARO_FAILURE_SUBJECTS(X)    \
  X(none)                               \
  X(core)                               \
  X(ipl_rom)                            \
  X(titles) /* how many there are */    \
  X(tapes)  /* a title's, as a whole */ \
  X(tape)                               \
  X(title)                              \
  X(button)

#define QUENTARO_FAILURE_NAME(name, ...) name,
enum class failure_kind { QUENTARO_FAILURE_KINDS(QUENTARO_FAILURE_NAME) };
enum class subject_kind { QUENTARO_FAILURE_SUBJECTS(QUENTARO_FAILURE_NAME) };
#undef QUENTARO_FAILURE_NAME

enum class message_form { plain, at_line };

struct failure_kind_facts {
  failure_kind kind;
  const char* name;  // the kind's own name, as the page calls it
  message_form form;
  const char* format;
};

#define QUENTARO_FAILURE_FACTS(name, form, format) \
  {failure_kind::name, #name, message_form::form, format},
inline constexpr failure_kind_facts failure_kinds[] = {
    QUENTARO_FAILURE_KINDS(QUENTARO_FAILURE_FACTS)};
#undef QUENTARO_FAILURE_FACTS
inline constexpr std::size_t failure_kind_count = std::size(failure_kinds);

#define QUENTARO_SUBJECT_TEXT(name) #name,
inline constexpr const char* subject_names[] = {QUENTARO_FAILURE_SUBJECTS(QUENTARO_SUBJECT_TEXT)};
#undef QUENTARO_SUBJECT_TEXT
inline constexpr std::size_t subject_kind_count = std::size(subject_names);

constexpr const failure_kind_facts& facts_of(failure_kind kind) {
  return failure_kinds[static_cast<std::size_t>(kind)];
}

// The part of the configuration a refusal is about. Titles, tapes and key
// slots count from 0; -1 where the subject has none.
struct failure_subject {
  constexpr failure_subject(subject_kind k = subject_kind::none, int at_title = -1,
                            int at_tape = -1, int at_slot = -1)
      : kind(k), title(at_title), tape(at_tape), slot(at_slot) {}

  subject_kind kind;
  int title;
  int tape;
  int slot;
};

inline constexpr failure_subject about_core{subject_kind::core};
inline constexpr failure_subject about_ipl_rom{subject_kind::ipl_rom};
inline constexpr failure_subject about_titles{subject_kind::titles};
constexpr failure_subject about_tapes(int title) { return {subject_kind::tapes, title}; }
constexpr failure_subject about_tape(int title, int tape) {
  return {subject_kind::tape, title, tape};
}
constexpr failure_subject about_title(int title) { return {subject_kind::title, title}; }
constexpr failure_subject about_button(int title, int slot) {
  return {subject_kind::button, title, -1, slot};
}

struct failure {
  failure() = default;
  failure(failure_kind k, int at_line = 0, std::string quoted = {}, failure_subject about = {})
      : kind(k), line(at_line), text(std::move(quoted)), subject(about) {}

  failure_kind kind = failure_kind::none;
  int line = 0;  // the configuration line, or the title, for the kinds whose message is numbered
  std::string text;            // the path or value that the message quotes
  std::uint64_t position = 0;  // the byte of the image, for no_directory_at
  failure_subject subject;

  explicit operator bool() const { return kind != failure_kind::none; }
};

// The message for a failure, line feed included; empty for failure_kind::none.
std::string format_message(const failure& f);

// The message without its line number ("N: ") and its line feed: what the
// page shows beside the part of its form the refusal is about.
std::string format_reason(const failure& f);
