// The numbers the page and the module share about files, apart from the
// host's functions so that code without a host can use them. Each is a
// table, from which the page's facts are made too.
#pragma once

#include <cstddef>
#include <iterator>

// The roles of the files a configuration names: X(name).
#define QUENTARO_HOST_ROLES(X) \
  X(core)                      \
  X(ipl_rom)                   \
  X(tape)

#define QUENTARO_HOST_ROLE(name) role_##name,
enum host_role { QUENTARO_HOST_ROLES(QUENTARO_HOST_ROLE) };
#undef QUENTARO_HOST_ROLE

// What the host's calls return about a file: X(name, value).
#define QUENTARO_HOST_IDS(X)                                              \
  /* host_find, for a key that names no file or a folder that holds */    \
  X(no_file, -1)                                                          \
  X(folder, -2)                                                           \
  /* host_output_join: the file is on the image's end; it cannot be read; \
     the image cannot take it */                                          \
  X(joined, 0)                                                            \
  X(join_unread, 1)                                                       \
  X(join_unwritten, 2)

#define QUENTARO_HOST_ID(name, value) inline constexpr int host_##name = value;
QUENTARO_HOST_IDS(QUENTARO_HOST_ID)
#undef QUENTARO_HOST_ID

// Each by the name the page calls it.
struct named_number {
  const char* name;
  int value;
};

#define QUENTARO_NAMED(name, ...) {#name, role_##name},
inline constexpr named_number host_roles[] = {QUENTARO_HOST_ROLES(QUENTARO_NAMED)};
#undef QUENTARO_NAMED
#define QUENTARO_NAMED(name, value) {#name, value},
inline constexpr named_number host_ids[] = {QUENTARO_HOST_IDS(QUENTARO_NAMED)};
#undef QUENTARO_NAMED
