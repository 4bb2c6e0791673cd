// What each system's interrupt part gives the list of temporary paths
// (temporary_paths.cpp, the same on every system): the list itself, in the
// system's characters, a path's text in them, and the removal the handler
// makes.
#pragma once

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/temporary_table.h"

#if defined(_WIN32)
using path_char = wchar_t;
// The longest path Windows takes has 32767 characters.
inline constexpr std::size_t longest_system_path = 32767;
// A path as native_path reads its bytes.
std::wstring system_text(const char* path);
#else
using path_char = char;
// The longest path open() takes has PATH_MAX - 1 bytes, 4095 on Linux.
inline constexpr std::size_t longest_system_path = PATH_MAX - 1;
// A path's bytes are its name.
inline std::string_view system_text(const char* path) { return path; }
#endif

// The process-wide list: written only while interrupts are held, so that
// the handler never sees half of an entry.
extern temporary_table<path_char, longest_system_path> noted_paths;

// Removes every noted path with the calls the handler may make, and forgets
// them; called with interrupts held, or by the handler.
void remove_noted_paths();
