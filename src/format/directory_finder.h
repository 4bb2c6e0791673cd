// Finds the title directory in an image, which records no length for the core
// or the ROM before it: by its structure alone, the last position that holds
// a well-formed directory whose end entry points at the end of the image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/disk.h"
#include "format/directory_entry.h"
#include "format/title_catalogue.h"

struct found_directory {
  std::uint64_t at = 0;  // the directory's first byte in the image
  int title_count = 0;
  std::uint8_t entries[max_titles + 1][entry_size] = {};  // the titles', then the end entry
};

enum class find_status { found, not_found, read_error, no_memory };

// Whether the bytes at `at`, of which `available` are at hand, hold a
// directory in an image of `image_size` bytes: entry 0's offset is
// 32 × (n + 1) for n from 1 to 16, the offsets of entries 0 to n rise strictly,
// every key slot is unassigned or a named key, and entry n is an end entry
// whose offset is image_size − at, with no more tape data than a tape total
// can hold. Fills `found` when they do.
bool holds_directory(const std::uint8_t* bytes, std::size_t available, std::uint64_t image_size,
                     std::uint64_t at, found_directory* found);

// How much of the image the search reads at a time.
inline constexpr std::size_t search_block = std::size_t{256} << 10;

// The last position in the image that holds a directory, searched from the
// end back `block` bytes at a time; tests take small blocks to reach the
// blocks' edges.
find_status find_directory(image_source& image, found_directory& found,
                           std::size_t block = search_block);

// Whether the given position holds a directory, by the same rules.
find_status directory_at(image_source& image, std::uint64_t at, found_directory& found);
