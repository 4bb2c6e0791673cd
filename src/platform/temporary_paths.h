// One list of every temporary file and folder that the run has made and not
// yet put in place or removed, which an interrupt (interrupts.h) empties
// before the run ends: the files of a folder first, newest first, then the
// folder. Its storage is fixed and the removal makes only calls that a signal
// handler may make. The temporary image (temp_file.h) and the unpacked folder
// (temp_folder.h) are thin layers on it.
//
// The contract: hold interrupts across each pair of steps that the removal
// must not come between: making a file or folder and noting it, renaming or
// removing it and forgetting it. Then an interrupt never misses a path that
// is ours, and never removes one that has just taken its final name or that
// is no longer ours. Each call here holds interrupts while it changes the
// list, so that the removal never sees half an entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/title_limits.h"

// The most files a noted folder holds, as the unpacker fills one: a tape
// for each title, the core, the IPL ROM and the configuration.
inline constexpr int most_files_in_temporary_folder = max_titles + 3;

// The most a name in a folder has on the systems we know: bytes on POSIX,
// UTF-16 units on Windows. A temporary name longer than that could not be
// made where its target can.
inline constexpr std::size_t longest_file_name = 255;

// Notes the new file or the new empty folder at `path`: its entry, or -1
// when it cannot be noted (a path longer than any the system takes, or more
// temporaries at once than a run makes), and then it must not be kept.
int note_temporary_file(const char* path);
int note_temporary_folder(const char* path);
// Notes the new file `name` in the noted folder `folder`: its number in the
// folder, or -1 when the folder holds as many as it can or the name is longer
// than a name in a folder can be.
int note_file_in_folder(int folder, const char* name);
// The file of the folder that is open, by the handle a native_file holds, or
// -1 when none is: where an open file keeps its name until it is closed
// (Windows), the removal closes it first, so that the folder can go. On such
// systems each call on that handle is made with interrupts held.
void note_open_file(int folder, int file, std::intptr_t handle);
// The entry, and every file noted in it, is ours no longer.
void forget_temporary(int entry);

// What an interrupt does before the run ends: removes every noted path, as
// said above, and forgets them. Called by the handler; here for tests.
void remove_temporaries();
