// The lister's output: a summary line and one line per title, with names
// quoted and escaped as in C, sizes and offsets in decimal, and the buttons
// that are assigned.
#pragma once

#include <cstdint>
#include <string>

#include "format/directory_finder.h"

// The bytes of tape data the directory's titles hold, all together.
std::uint32_t tape_data_size(const found_directory& directory);

std::string format_listing(const std::string& image_name, const found_directory& directory,
                           std::uint64_t image_size);
