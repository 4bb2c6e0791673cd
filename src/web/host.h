// The functions the page's worker gives the module: its files, the image as
// it is written, and what a run reports back. Sizes and offsets travel as
// doubles, which hold any file size exactly.
#pragma once

#include <cstddef>

#include "web/host_ids.h"

#define QUENTARO_HOST(name) __attribute__((import_module("host"), import_name(#name)))
#define QUENTARO_EXPORT(name) extern "C" __attribute__((export_name(#name)))

extern "C" {

// The file with this key: an id from 0 up; host_no_file when there is none,
// host_folder when the key names a folder that holds files.
QUENTARO_HOST(find) int host_find(const char* key, std::size_t length);
QUENTARO_HOST(size) double host_size(int id);
// Reads `count` bytes at `offset` of the file; false when they cannot all be read.
QUENTARO_HOST(read) bool host_read(int id, double offset, void* into, std::size_t count);
// The length of the name of file `index` (from 0) of the folder with this key
// ("" for the folder's top), its files alone, written to `into` where it
// fits in `capacity` bytes; 0 past the last. Asked only for a refusal's notes.
QUENTARO_HOST(folder_name)
std::size_t host_folder_name(const char* folder, std::size_t folder_length, int index, char* into,
                             std::size_t capacity);

// The image: started afresh, written in order, then kept or dropped.
QUENTARO_HOST(output_begin) void host_output_begin();
QUENTARO_HOST(output_write) bool host_output_write(const void* bytes, std::size_t size);
// Puts the whole file `id` on the image's end as the file itself, not a copy
// of its bytes: host_joined, host_join_unread or host_join_unwritten.
QUENTARO_HOST(output_join) int host_output_join(int id);
QUENTARO_HOST(output_commit) bool host_output_commit();
QUENTARO_HOST(output_discard) void host_output_discard();

// The run's outcome: the failure's kind (0 for none), its line and quoted
// text, and the message exactly as the command line prints it.
QUENTARO_HOST(outcome)
void host_outcome(int kind, int line, const char* text, std::size_t text_length,
                  const char* message, std::size_t message_length);
// What quentaro-list prints, on standard output when listed, otherwise on
// standard error.
QUENTARO_HOST(listing) void host_listing(bool listed, const char* text, std::size_t length);

// The image's regions, and its tapes' bytes all together; a size of -1 is
// one the image does not record.
QUENTARO_HOST(layout)
void host_layout(double core_size, double ipl_rom_size, double directory_at, double directory_size,
                 double tape_size, double image_size);
// One title: its name's bytes as stored, and where its data lies from the directory.
QUENTARO_HOST(title)
void host_title(int index, const char* name, std::size_t name_length, double at, double size);
// After its title, each run of the name's bytes in turn: `length` bytes from
// `at`, which are text (characters shown as themselves) or are not (bytes
// shown by their values).
QUENTARO_HOST(name_run) void host_name_run(int title, bool text, int at, int length);
// A button of a title and the name of its key.
QUENTARO_HOST(button)
void host_button(int title, int slot, const char* key, std::size_t key_length);
// A file a packed configuration named, in a host_role, a tape with its
// `title`; `key` is the folder's name for it and `size` its size there (0
// when it is missing or refused).
QUENTARO_HOST(source)
void host_source(int role, int title, const char* key, std::size_t key_length, double size);
// A file that unpacking makes, in a host_role, a tape with its `title`: its
// name in the configuration and its span of the image.
QUENTARO_HOST(unpacked_file)
void host_unpacked_file(int role, int title, const char* name, std::size_t name_length,
                        double offset, double size);
// The configuration that unpacking writes.
QUENTARO_HOST(unpacked_config) void host_unpacked_config(const char* text, std::size_t length);
// Every refusal, after its outcome: what it is about (a subject_kind, with
// its title, tape and key slot from 0, each -1 where it has none), the
// configuration's line its message begins with (0 for a message without
// one), and the message without that line number and without its line feed.
QUENTARO_HOST(refusal)
void host_refusal(int subject, int title, int tape, int slot, int line, const char* reason,
                  std::size_t reason_length);
// A note on a refused run, after its refusal (or on a run that was not
// refused): its note_kind and its arguments, each ended by a NUL.
QUENTARO_HOST(note) void host_note(int kind, const char* arguments, std::size_t length);
// A named number the page takes from the module rather than repeating it:
// `group` and `name` as the page looks it up.
QUENTARO_HOST(constant)
void host_constant(const char* group, std::size_t group_length, const char* name,
                   std::size_t name_length, int value);
// A named text the page takes from the module, as host_constant a number.
QUENTARO_HOST(word)
void host_word(const char* group, std::size_t group_length, const char* name,
               std::size_t name_length, const char* word, std::size_t word_length);
// The configuration text that config_text writes.
QUENTARO_HOST(config_text) void host_config_text(const char* text, std::size_t length);
// One key of the computer's keyboard, in the key name table's order.
QUENTARO_HOST(key) void host_key(const char* name, std::size_t length, int row, int mask);
}
