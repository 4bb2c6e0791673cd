// The number that --at takes: where the directory begins, in bytes, as the
// lister and the unpacker read it from their command lines.
#pragma once

#include <cstdint>
#include <string>

// A decimal number of 1 to 19 digits, which always fits; false for anything else.
bool parse_position(const std::string& text, std::uint64_t& position);
