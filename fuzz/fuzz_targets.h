// The fuzz targets' bodies, by name, so that the ordinary test suite can
// replay their corpora through the same checks; and the finder's model, for
// the images too large to fuzz.
#pragma once

#include <cstddef>
#include <cstdint>

int fuzz_config_reader(const std::uint8_t* data, std::size_t size);
int fuzz_directory_finder(const std::uint8_t* data, std::size_t size);
// The ways the directory finder's target searches, one a run, picked by the
// input's first byte modulo their number: the input as it is or with holes,
// eight sizes of block, with an observer or without.
inline constexpr int directory_finder_ways = 32;
int fuzz_folder_path(const std::uint8_t* data, std::size_t size);

// The number of titles of the directory that the directory finder's fuzz
// target expects at a position, or 0: `at` holds the `available` bytes of the
// image from there, and the image ends `to_end` bytes after it.
int model_titles(const std::uint8_t* at, std::size_t available, std::uint64_t to_end);
