#include "format/directory_finder.h"

#include <algorithm>
#include <cstring>

#include "common/memory.h"

namespace {

constexpr std::uint64_t smallest_directory = 2 * entry_size;  // one title and the end entry
constexpr std::uint64_t largest_directory = (max_titles + 1) * entry_size;
// The tape data of all titles is one tape total, a signed 32-bit sum.
constexpr std::uint64_t largest_tape_data = INT32_MAX;
// The most that the end entry's offset can be: a full directory and the
// largest tape total. It bounds the search, and is reached only by a
// directory of 16 titles.
constexpr std::uint64_t largest_end_offset = largest_directory + largest_tape_data;
constexpr std::size_t chunk = std::size_t{1} << 20;

// Entry 0's offset is the directory's own length: 64, 96, ... 544.
int titles_for_first_offset(std::uint32_t first) {
  if (first % entry_size != 0 || first < smallest_directory || first > largest_directory) return 0;
  return static_cast<int>(first / entry_size) - 1;
}

bool is_key_slot(key_slot_bytes slot) { return slot.unassigned() || slot_key(slot) != nullptr; }

bool is_zero(const std::uint8_t* bytes, std::size_t count) {
  return std::all_of(bytes, bytes + count, [](std::uint8_t b) { return b == 0; });
}

}  // namespace

bool holds_directory(const std::uint8_t* bytes, std::size_t available, std::uint64_t image_size,
                     std::uint64_t at, found_directory* found) {
  if (available < smallest_directory || at > image_size) return false;
  const int n = titles_for_first_offset(entry_offset(bytes));
  const std::uint64_t length = (static_cast<std::uint64_t>(n) + 1) * entry_size;
  if (n == 0 || available < length) return false;
  const std::uint64_t end_offset = image_size - at;
  if (end_offset > largest_end_offset) return false;

  std::uint32_t previous = 0;
  for (int k = 0; k < n; ++k) {
    const std::uint8_t* entry = bytes + k * entry_size;
    const std::uint32_t offset = entry_offset(entry);
    if (k > 0 && offset <= previous) return false;
    previous = offset;
    for (int slot = 0; slot < key_slot_count; ++slot) {
      if (!is_key_slot(entry_key_slot(entry, slot))) return false;
    }
  }
  const std::uint8_t* end = bytes + n * entry_size;
  if (!is_zero(end, entry_offset_at) || !is_zero(end + entry_keys_at, entry_size - entry_keys_at)) {
    return false;
  }
  if (entry_offset(end) != end_offset || end_offset <= previous) return false;
  if (end_offset - length > largest_tape_data) return false;

  if (found != nullptr) {
    found->at = at;
    found->title_count = n;
    std::memcpy(found->entries, bytes, length);
  }
  return true;
}

find_status directory_at(image_source& image, std::uint64_t at, found_directory& found) {
  const std::uint64_t size = image.size();
  if (at >= size) return find_status::not_found;
  std::uint8_t bytes[largest_directory];
  const auto available =
      static_cast<std::size_t>(std::min<std::uint64_t>(largest_directory, size - at));
  if (!image.read(at, bytes, available)) return find_status::read_error;
  return holds_directory(bytes, available, size, at, &found) ? find_status::found
                                                             : find_status::not_found;
}

find_status find_directory(image_source& image, found_directory& found) {
  const std::uint64_t size = image.size();
  // A directory needs its two entries and at least one byte of tape data
  // after it, and its end entry can point no further than a full tape total.
  if (size <= smallest_directory) return find_status::not_found;
  const std::uint64_t highest = size - smallest_directory - 1;
  const std::uint64_t lowest = size > largest_end_offset ? size - largest_end_offset : 0;

  // Back from the end, a chunk at a time; each chunk is read with the bytes
  // of a full directory after it, so that no candidate is cut off.
  std::uint64_t top = highest + 1;  // one past the highest candidate left
  const std::size_t window_size =
      static_cast<std::size_t>(std::min<std::uint64_t>(chunk, top - lowest)) + largest_directory;
  const taken_array<std::uint8_t> window_bytes = take_array<std::uint8_t>(window_size);
  if (window_bytes == nullptr) return find_status::no_memory;
  std::uint8_t* const window = window_bytes.get();
  while (top > lowest) {
    const std::uint64_t bottom = top - std::min<std::uint64_t>(chunk, top - lowest);
    const std::uint64_t stop = std::min(size, top + largest_directory);
    const auto count = static_cast<std::size_t>(stop - bottom);
    if (!image.read(bottom, window, count)) return find_status::read_error;
    for (std::uint64_t at = top; at-- > bottom;) {
      const std::size_t i = static_cast<std::size_t>(at - bottom);
      // Runs of zeros, as in a sparse or padded file, go fast: when the eight
      // bytes from i + 12 are zero, no position from i − 4 to i has an offset.
      if (i >= 4) {
        std::uint64_t word;
        std::memcpy(&word, window + i + 12, sizeof word);
        if (word == 0) {
          at -= 4;
          continue;
        }
      }
      // The quick test next: entry 0's offset must be one of 16 values, all
      // below 0x300. Its top three bytes reject most positions of random
      // data before the offset is even put together (half the scan's time).
      const std::uint8_t* offset = window + i + entry_offset_at;
      if (offset[3] != 0 || offset[2] != 0 || offset[1] > 2) continue;
      if (titles_for_first_offset(entry_offset(window + i)) == 0) continue;
      if (holds_directory(window + i, count - i, size, at, &found)) return find_status::found;
    }
    top = bottom;
  }
  return find_status::not_found;
}
