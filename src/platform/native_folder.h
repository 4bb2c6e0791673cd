// The folder operations that an unpacked folder needs, each platform's own:
// a new folder that must not exist, its removal once empty, and a rename
// that never replaces what is at the new name.
#pragma once

// Creates a folder with the usual new-folder permissions; false when the
// name is taken, a link included, or the folder cannot be made.
bool create_new_folder(const char* path);
// Removes an empty folder.
bool remove_empty_folder(const char* path);
// Gives `from` the name `to`, which must be free: false, and `to` left as it
// is, when anything is there, an empty folder included.
bool rename_to_free_name(const char* from, const char* to);
