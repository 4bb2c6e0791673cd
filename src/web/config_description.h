// The configuration the page's form stands for, as the page hands it to the
// module: line after line, each its keyword's number (config_keyword, one
// byte), its value's length (four bytes, the least significant first) and
// the value's bytes.
#pragma once

#include <cstddef>
#include <vector>

#include "config/config_writer.h"

// The lines, or false when the bytes are not such a description.
bool read_config_description(const unsigned char* bytes, std::size_t size,
                             std::vector<config_line>& lines);
