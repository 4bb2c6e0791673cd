#include "format/directory_finder.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "common/memory.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUENTARO_FINDER_SSE2 1
#endif

namespace {

constexpr std::uint64_t smallest_directory = 2 * entry_size;  // one title and the end entry
constexpr std::uint64_t largest_directory = (max_titles + 1) * entry_size;
// The tape data of all titles is one tape total, a signed 32-bit sum.
constexpr std::uint64_t largest_tape_data = INT32_MAX;
// The most that the end entry's offset can be: a full directory and the
// largest tape total. It bounds the search, and is reached only by a
// directory of 16 titles.
constexpr std::uint64_t largest_end_offset = largest_directory + largest_tape_data;
constexpr std::uint64_t no_position = UINT64_MAX;

// Entry 0's offset is the directory's own length: 64, 96, ... 544.
int titles_for_first_offset(std::uint32_t first) {
  if (first % entry_size != 0 || first < smallest_directory || first > largest_directory) return 0;
  return static_cast<int>(first / entry_size) - 1;
}

bool is_key_slot(key_slot_bytes slot) { return slot.unassigned() || slot_key(slot) != nullptr; }

bool is_zero(const std::uint8_t* bytes, std::size_t count) {
  return std::all_of(bytes, bytes + count, [](std::uint8_t b) { return b == 0; });
}

std::uint64_t word_at(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The search looks for end entries, not directories: an end entry is 16 zero
// bytes, an offset that is never 0 and 12 zero bytes, and its offset names
// the one position its directory can begin at. Its first 16 bytes always
// hold an 8-byte word that lies on a multiple of 8 from the start of the
// bytes searched, so only where such a word is zero is there more to look at.
constexpr std::size_t word_size = 8;
// The bytes of which one quick test tells that none of their words is zero.
constexpr std::size_t group = 512;

// Whether some word of the group at `bytes` may be zero: then one 8-byte
// half of the byte-wise least of its 16-byte pieces is. Random data passes
// about one group in ten million.
bool may_hold_zero_word(const std::uint8_t* bytes) {
#if QUENTARO_FINDER_SSE2
  const auto load = [bytes](std::size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
  };
  __m128i low = load(0);
  __m128i high = load(16);
  for (std::size_t at = 32; at < group; at += 32) {
    low = _mm_min_epu8(low, load(at));
    high = _mm_min_epu8(high, load(at + 16));
  }
  const int zero = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(low, high), _mm_setzero_si128()));
  return (zero & 0xFF) == 0xFF || (zero & 0xFF00) == 0xFF00;
#else
  // Bit 63 of ~w & (w - 1) is set for w = 0 alone.
  std::uint64_t zero = 0;
  for (std::size_t at = 0; at < group; at += word_size) {
    const std::uint64_t word = word_at(bytes + at);
    zero |= ~word & (word - 1);
  }
  return zero >> 63 != 0;
#endif
}

// Whether a word of the group at `bytes` may be the first of an end entry:
// one may be zero, and they are not all zero with the two words after them,
// as in a run of zeros.
bool may_hold_end_entry(const std::uint8_t* bytes) {
  if (!may_hold_zero_word(bytes)) return false;
  std::uint64_t any = 0;
  for (std::size_t at = 0; at < group + 2 * word_size; at += word_size) any |= word_at(bytes + at);
  return any != 0;
}

// Where the directory begins whose end entry would be the 32 bytes at
// `entry`, byte `e` of an image of `size` bytes; no_position when they are
// no end entry or point at no place a directory of 1 to 16 titles can begin.
std::uint64_t directory_for_end_entry(const std::uint8_t* entry, std::uint64_t e,
                                      std::uint64_t size) {
  if (!is_zero(entry, entry_offset_at) ||
      !is_zero(entry + entry_keys_at, entry_size - entry_keys_at)) {
    return no_position;
  }
  const std::uint64_t to_end = entry_offset(entry);
  if (to_end > size) return no_position;
  const std::uint64_t at = size - to_end;
  if (at >= e || (e - at) % entry_size != 0 || e - at > max_titles * entry_size) return no_position;
  return at;
}

// The search's state: the image, and the last directory found so far.
struct search {
  image_source& image;
  std::uint64_t size;
  bool have = false;
  found_directory found;
};

// Takes the directory at `at` when there is one and it lies after the one
// found so far. The window holds the image's bytes from `from`; a directory
// that begins before them is read again on its own.
bool take_candidate(search& s, const std::uint8_t* window, std::uint64_t from, std::size_t length,
                    std::uint64_t at) {
  if (s.have && at <= s.found.at) return true;
  found_directory candidate;
  bool holds = false;
  if (at >= from) {
    holds = holds_directory(window + (at - from), length - static_cast<std::size_t>(at - from),
                            s.size, at, &candidate);
  } else {
    const find_status status = directory_at(s.image, at, candidate);
    if (status == find_status::read_error) return false;
    holds = status == find_status::found;
  }
  if (holds) {
    s.found = candidate;
    s.have = true;
  }
  return true;
}

// The end entries that begin at bytes 0 to `count` − 1 of a window of
// `length` bytes, byte `from` of the image onwards, from the last back. The
// window holds 543 bytes past them, or up to the image's end: all that a
// directory before one of them can need. False on a read error.
bool search_window(search& s, const std::uint8_t* window, std::uint64_t from, std::size_t count,
                   std::size_t length) {
  // Word j, bytes 8j to 8j + 7, lies in the first 16 bytes of each end entry
  // that begins at 8j − 7 to 8j, and their offsets lie in the two words
  // after it, which are never both zero as they are in a run of zeros.
  for (std::size_t j = (count + word_size - 2) / word_size + 1; j-- > 0;) {
    const std::size_t first = j * word_size;
    if (j % (group / word_size) == group / word_size - 1 &&
        !may_hold_end_entry(window + first + word_size - group)) {
      j -= group / word_size - 1;
      continue;
    }
    if (word_at(window + first) != 0 ||
        (word_at(window + first + word_size) | word_at(window + first + 2 * word_size)) == 0) {
      continue;
    }
    const std::size_t highest = std::min(first, count - 1);
    const std::size_t lowest = first >= word_size - 1 ? first - (word_size - 1) : 0;
    for (std::size_t i = highest + 1; i-- > lowest;) {
      const std::uint64_t at = directory_for_end_entry(window + i, from + i, s.size);
      if (at != no_position && !take_candidate(s, window, from, length, at)) return false;
    }
  }
  return true;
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

find_status find_directory(image_source& image, found_directory& found, std::size_t block) {
  const std::uint64_t size = image.size();
  // A directory needs its two entries and at least one byte of tape data
  // after it, and its end entry can point no further than a full tape total.
  if (size <= smallest_directory) return find_status::not_found;
  const std::uint64_t lowest = size > largest_end_offset ? size - largest_end_offset : 0;
  // Where the end entries can begin: past a directory's first entry, and a
  // whole entry before the image's end.
  const std::uint64_t first_end = lowest + entry_size;
  const std::uint64_t past_end = size - entry_size + 1;
  block = std::max<std::size_t>(block, 1);

  // Back from the end, a block at a time on multiples of the block's size,
  // each read with the bytes of a directory after it.
  constexpr std::size_t after = largest_directory - 1;
  // The system copies into memory that starts on a page faster than into
  // memory a few bytes past one, where a large block from the heap begins.
  const std::size_t window_size =
      static_cast<std::size_t>(std::min<std::uint64_t>(block, past_end - first_end)) + after;
  const std::unique_ptr<void, page_aligned_memory> store(take_page_aligned(window_size));
  if (store == nullptr) return find_status::no_memory;
  auto* const window = static_cast<std::uint8_t*>(store.get());
  search s{image, size, false, found_directory{}};
  for (std::uint64_t top = past_end; top > first_end;) {
    const std::uint64_t bottom = std::max(first_end, (top - 1) / block * block);
    const auto count = static_cast<std::size_t>(top - bottom);
    const auto length = static_cast<std::size_t>(std::min(size, top + after) - bottom);
    if (!image.read_back(bottom, window, length)) return find_status::read_error;
    if (!search_window(s, window, bottom, count, length)) return find_status::read_error;
    // A later directory has its end entry at least an entry past its start.
    if (s.have && bottom <= s.found.at + entry_size + 1) break;
    top = bottom;
  }
  if (!s.have) return find_status::not_found;
  found = s.found;
  return find_status::found;
}
