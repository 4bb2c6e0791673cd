// The lister's output: a summary line and one line per title, with names
// quoted and escaped as in C, sizes and offsets in decimal, and the buttons
// that are assigned.
#pragma once

#include <cstdint>
#include <string>

#include "list/directory_finder.h"

inline constexpr std::uint64_t cartridge_space = std::uint64_t{32} << 20;

// A name as it stands in an entry (up to its first NUL, at most 16 bytes), in
// double quotes, with '"', '\' and every byte outside printable ASCII escaped.
std::string quote_name(const std::uint8_t* name);

std::string format_listing(const std::string& image_name, const found_directory& directory,
                           std::uint64_t image_size);
