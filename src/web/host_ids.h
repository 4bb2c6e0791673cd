// The numbers the page and the module share about files, apart from the
// host's functions so that code without a host can use them.
#pragma once

// The roles of the files a configuration names.
enum host_role { role_core, role_ipl_rom, role_tape };

// What host_find returns for a key that names no file.
inline constexpr int host_no_file = -1;
inline constexpr int host_folder = -2;

// What host_output_join returns: the file is on the image's end; it cannot
// be read; the image cannot take it.
inline constexpr int host_joined = 0;
inline constexpr int host_join_unread = 1;
inline constexpr int host_join_unwritten = 2;
