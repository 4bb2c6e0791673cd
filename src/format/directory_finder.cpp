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

// The search's state: the image's size, the last directory found so far,
// and the bytes in hand, a window that holds `length` bytes of the image from
// byte `from` on.
struct search {
  std::uint64_t size;
  bool have = false;
  found_directory found;
  const std::uint8_t* window = nullptr;
  std::uint64_t from = 0;
  std::size_t length = 0;
};

// Takes the directory at `at` when there is one and it lies after the one
// found so far. A directory before the window begins before the lowest
// position the search covers, where none can.
void take_candidate(search& s, std::uint64_t at) {
  if ((s.have && at <= s.found.at) || at < s.from) return;
  const auto in_window = static_cast<std::size_t>(at - s.from);
  if (holds_directory(s.window + in_window, s.length - in_window, s.size, at, &s.found)) {
    s.have = true;
  }
}

// The end entries that begin at bytes `first` to `last` − 1 of the window.
// Each lies whole in the window, and so does every byte of a directory
// before it that begins in the window.
void search_window(search& s, std::size_t first, std::size_t last) {
  const std::uint8_t* const window = s.window;
  // Word j, bytes 8j to 8j + 7, lies in the first 16 bytes of each end entry
  // that begins at 8j − 7 to 8j, and their offsets lie in the two words
  // after it, which are never both zero as they are in a run of zeros.
  constexpr std::size_t group_words = group / word_size;
  const std::size_t last_word = (last - 1 + word_size - 1) / word_size;
  for (std::size_t j = (first + word_size - 1) / word_size; j <= last_word; ++j) {
    const std::size_t at = j * word_size;
    // A group is tested whole when all of it and the two words after it are
    // in hand.
    if (j % group_words == 0 && j + group_words - 1 <= last_word &&
        at + group + 2 * word_size <= s.length && !may_hold_end_entry(window + at)) {
      j += group_words - 1;
      continue;
    }
    if (word_at(window + at) != 0 ||
        (word_at(window + at + word_size) | word_at(window + at + 2 * word_size)) == 0) {
      continue;
    }
    const std::size_t lowest = std::max(first, at >= word_size - 1 ? at - (word_size - 1) : 0);
    const std::size_t highest = std::min(at, last - 1);
    for (std::size_t i = lowest; i <= highest; ++i) {
      const std::uint64_t d = directory_for_end_entry(window + i, s.from + i, s.size);
      if (d != no_position) take_candidate(s, d);
    }
  }
}

const found_directory* so_far(const search& s) { return s.have ? &s.found : nullptr; }

// How many bytes of the image are carried below each piece read: all that
// an end entry that ends in the piece and a directory before it can need,
// rounded up to a cache line, so that the window begins on one.
constexpr std::size_t cache_line = 64;
constexpr std::size_t carried = (largest_directory - 1 + cache_line - 1) / cache_line * cache_line;
static_assert(carried >= largest_directory - 1 && carried % cache_line == 0);
// The room below the piece: the carried bytes, and up to a page boundary of
// any common size.
constexpr std::size_t carry_room = std::size_t{64} << 10;

// Searches the end entries that end in the `count` bytes of image from byte
// `at` just put at `piece`, with the `kept` bytes before them carried just
// below it; then carries the last bytes of the window for the next piece.
void search_piece(search& s, std::uint8_t* piece, std::size_t& kept, std::uint64_t at,
                  std::size_t count) {
  s.window = piece - kept;
  s.from = at - kept;
  s.length = kept + count;
  const std::size_t first = kept >= entry_size - 1 ? kept - (entry_size - 1) : 0;
  if (s.length >= entry_size && s.length - (entry_size - 1) > first) {
    search_window(s, first, s.length - (entry_size - 1));
  }
  const std::size_t next = std::min(carried, s.length);
  std::memmove(piece - next, piece + count - next, next);
  kept = next;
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

find_status find_directory(image_source& image, found_directory& found, std::size_t block,
                           search_observer* observer) {
  const std::uint64_t size = image.size();
  // A directory needs its two entries and at least one byte of tape data
  // after it, and its end entry can point no further than a full tape total.
  if (size <= smallest_directory) return find_status::not_found;
  const std::uint64_t lowest = size > largest_end_offset ? size - largest_end_offset : 0;
  block = std::max<std::size_t>(block, 1);

  // The piece read last goes to a page boundary; the bytes carried over
  // from the pieces before it stand just below.
  const std::size_t room =
      std::max(static_cast<std::size_t>(std::min<std::uint64_t>(block, size - lowest)), carried);
  const std::unique_ptr<void, page_aligned_memory> store(take_page_aligned(carry_room + room));
  if (store == nullptr) return find_status::no_memory;
  std::uint8_t* const piece = static_cast<std::uint8_t*>(store.get()) + carry_room;

  search s{size, false, found_directory{}, nullptr, 0, 0};
  std::size_t kept = 0;  // the bytes carried below the piece
  std::uint64_t stored_end = lowest;
  // Front to back, at most a block at a time, on multiples of the block's size.
  for (std::uint64_t at = lowest; at < size;) {
    if (at == stored_end) {
      std::uint64_t begin = at;
      std::uint64_t end = size;
      image.stored_run(at, begin, end);
      begin = std::clamp(begin, at, size);
      end = std::clamp(end, begin, size);
      if (begin - at >= carried) {
        // A hole: its first bytes are searched as the zeros they read as,
        // for the end entries that run into it. No end entry lies in the
        // rest, and the zeros carried over are what stands before `begin`.
        std::memset(piece, 0, carried);
        search_piece(s, piece, kept, at, carried);
        if (observer != nullptr) {
          observer->observe(nullptr, at, static_cast<std::size_t>(begin - at), so_far(s));
        }
        at = begin;
        stored_end = begin;
        continue;
      }
      // A short hole is read as it stands.
      stored_end = end > at ? end : size;
    }
    std::uint64_t to = (at / block + 1) * block;
    if (observer != nullptr) to = std::clamp(observer->read_end(at, to), at + 1, at + block);
    to = std::min(stored_end, to);
    const auto count = static_cast<std::size_t>(to - at);
    if (!image.read(at, piece, count)) return find_status::read_error;
    search_piece(s, piece, kept, at, count);
    if (observer != nullptr) observer->observe(piece, at, count, so_far(s));
    at = to;
  }
  if (!s.have) return find_status::not_found;
  found = s.found;
  return find_status::found;
}
