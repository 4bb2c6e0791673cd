// Fuzzes the lister over arbitrary images: the directory finder, the check of
// a given position and the listing. The finder's answer must be the one a
// plain scan of every position gives, by the rules written out again here.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "format/directory_finder.h"
#include "format/key_names.h"
#include "fuzz_targets.h"
#include "list/listing.h"

namespace {

// The input as the image, read straight from memory.
class memory_image : public image_source {
 public:
  memory_image(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  std::uint64_t size() const override { return size_; }
  bool read(std::uint64_t offset, void* bytes, std::size_t count) override {
    if (offset > size_ || count > size_ - offset) return false;
    std::memcpy(bytes, bytes_ + offset, count);
    return true;
  }

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
};

void require(bool holds, const char* rule) {
  if (!holds) {
    std::fprintf(stderr, "rule broken: %s\n", rule);
    std::abort();
  }
}

std::uint32_t u32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool named_or_unassigned(std::uint8_t mask, std::uint8_t row_byte) {
  if (mask == 0 && row_byte == 0xF0) return true;
  for (const key_name& key : key_names) {
    if (key.mask == mask && key.row + 0xF0 == row_byte) return true;
  }
  return false;
}

}  // namespace

// The rules, position by position, with nothing of the finder's.
int model_titles(const std::uint8_t* at, std::size_t available, std::uint64_t to_end) {
  if (available < 20) return 0;
  const std::uint32_t first = u32(at + 16);
  int n = 0;
  for (int k = 1; k <= 16; ++k) {
    if (first == 32u * static_cast<std::uint32_t>(k + 1)) n = k;
  }
  if (n == 0 || 32u * static_cast<std::size_t>(n + 1) > available) return 0;
  std::uint32_t previous = 0;
  for (int k = 0; k <= n; ++k) {
    const std::uint8_t* e = at + 32 * k;
    const std::uint32_t offset = u32(e + 16);
    if (k > 0 && offset <= previous) return 0;
    previous = offset;
    for (int slot = 0; slot < 6; ++slot) {
      if (k < n && !named_or_unassigned(e[20 + 2 * slot], e[21 + 2 * slot])) return 0;
    }
    if (k == n) {
      for (int i = 0; i < 32; ++i) {
        if ((i < 16 || i >= 20) && e[i] != 0) return 0;
      }
      if (offset != to_end) return 0;
    }
  }
  // All the titles' tape data is one tape total, a signed 32-bit sum.
  if (to_end - first > 2147483647u) return 0;
  return n;
}

namespace {

// The position given for the check may lie past the end.
int titles_at(const std::uint8_t* image, std::size_t size, std::size_t d) {
  if (d > size) return 0;
  return model_titles(image + d, size - d, size - d);
}

}  // namespace

int fuzz_directory_finder(const std::uint8_t* data, std::size_t size) {
  // The first two bytes pick a position for the check of a given one.
  if (size < 2) return 0;
  const std::size_t hint = (data[0] | data[1] << 8) % size;
  const std::uint8_t* image = data + 2;
  const std::size_t image_size = size - 2;

  std::size_t expected = image_size;  // none
  for (std::size_t d = image_size; d-- > 0;) {
    if (titles_at(image, image_size, d) != 0) {
      expected = d;
      break;
    }
  }
  memory_image source(image, image_size);
  // The search's own blocks, and smaller ones whose edges fall anywhere in
  // the input: one of 1 to 1024 bytes that the hint picks, a block of a
  // single byte, and one that holds a few groups of the quick test.
  const std::size_t blocks[] = {search_block, 1 + hint % 1024, 1, 1500};
  for (const std::size_t block : blocks) {
    found_directory found;
    const find_status status = find_directory(source, found, block);
    require(status != find_status::read_error, "a memory image reads");
    require((status == find_status::found) == (expected != image_size),
            "found exactly when one is there");
    if (status != find_status::found) continue;
    require(found.at == expected, "the last position wins");
    require(found.title_count == titles_at(image, image_size, expected), "its number of titles");
    require(std::memcmp(found.entries, image + expected,
                        32 * static_cast<std::size_t>(found.title_count + 1)) == 0,
            "its entries as they stand");
    const std::string listing = format_listing("image", found, image_size);
    std::size_t lines = 0;
    for (const char c : listing) lines += c == '\n' ? 1 : 0;
    require(lines == static_cast<std::size_t>(found.title_count) + 1,
            "a line per title and a summary");
  }

  found_directory at_hint;
  const find_status hinted = directory_at(source, hint, at_hint);
  require((hinted == find_status::found) == (titles_at(image, image_size, hint) != 0),
          "a given position is judged by the same rules");
  return 0;
}
