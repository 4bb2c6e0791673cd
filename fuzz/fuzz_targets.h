// The fuzz targets' bodies, by name, so that the ordinary test suite can
// replay their corpora through the same checks.
#pragma once

#include <cstddef>
#include <cstdint>

int fuzz_config_reader(const std::uint8_t* data, std::size_t size);
int fuzz_directory_finder(const std::uint8_t* data, std::size_t size);
