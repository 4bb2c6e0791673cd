// The notes in English (see note_words.h).
#pragma once

#include "tool/note_words.h"

// Put before each English text by note_line, so the texts do not repeat it; the space at its end
// parts the two. The line feed is added there too, so no text ends with one.
inline constexpr char note_lead_en[] = "Note: ";

// Entries stand in the order of note_kinds, as note_line finds a text by position; a new kind
// needs its entry at the same place here and in notes_ja, or the build stops. Each text uses every
// argument of its kind at least once and may repeat one, as beside_config does with {2}. A brace
// cannot stand for itself. For near_name with the arguments a.cas and b.cas the line reads: Note:
// There is no 'a.cas', but there is 'b.cas': did you mean it?
inline constexpr note_words notes_en[] = {
    {note_kind::empty_file,
     "'{1}' is a file of 0 bytes, and an empty file cannot go into the image: name the right "
     "file, or copy it again."},
    {note_kind::folder_named, "'{1}' is a folder, not a file: name a file in it."},
    {note_kind::in_quotes,
     "The path {1} has quotes around it, as Explorer's \"Copy as path\" gives it, and they count "
     "as part of the name: write it without them, as {2}."},
    {note_kind::backslashes,
     "'{1}' has a backslash, which on this system is part of a name, not a separator between "
     "folders as on Windows: write it {2}."},
    {note_kind::beside_config,
     "'{1}' is in {2}, beside the configuration, but the paths in a configuration are read from "
     "the current folder: run quentaro-pack in {2}."},
    {note_kind::beside_config_drop,
     "'{1}' is in {2}, beside the configuration, but the paths in a configuration are read from "
     "the current folder: run quentaro-pack in {2}, or drop the configuration onto "
     "quentaro-pack.exe, which packs it in its own folder."},
    {note_kind::near_name, "There is no '{1}', but there is '{2}': did you mean it?"},
    {note_kind::no_config,
     "quentaro-pack looked for '{1}' in the folder {2}: run it in the folder that holds the "
     "configuration, or give the configuration's path (quentaro-pack PATH)."},
    {note_kind::no_config_drop,
     "quentaro-pack looked for '{1}' in the folder {2}: put the configuration there, or drop "
     "it onto quentaro-pack.exe, which packs it in its own folder."},
    {note_kind::config_utf16,
     "'{1}' is saved as UTF-16 (PowerShell 5's \">\", Notepad's \"Unicode\"), which "
     "quentaro-pack does not read: save it as UTF-8."},
    {note_kind::usual_key_name,
     "No key is called {2}: the key that name usually means is called {3} here. Write {1}: {3}."},
    {note_kind::near_key_name,
     "No key is called {2}, but there is {3}: did you mean it? Write {1}: {3}."},
    {note_kind::key_names,
     "{1} takes one of the computer's key names, in any letter case (the README and "
     "quentaro-pack(1) list them by keyboard row): {2}"},
    {note_kind::name_cut,
     "Line {1}: the name of title {2} is {3} bytes, and an image keeps only its first {4}: {5}."},
    {note_kind::name_cut_splits,
     "Line {1}: the name of title {2} is {3} bytes, and an image keeps only its first {4}, which "
     "cuts its last character in two: {5}."},
};
