// Fuzzes the lister over arbitrary images: the directory finder, the check of
// a given position and the listing. The finder's answer must be the one a
// plain scan of every position gives, by the rules written out again here.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "format/directory_finder.h"
#include "format/key_names.h"
#include "fuzz_targets.h"
#include "list/listing.h"

// The model and the images and observer that stand in for a disk are the
// measure, not what is measured: their comparisons stay out of the fuzzer's
// coverage, which grows by the finder's paths alone, and the scan of every
// position costs a run little.
#if defined(__clang__)
#define QUENTARO_MODEL __attribute__((no_sanitize("coverage"), noinline))
#else
#define QUENTARO_MODEL
#endif

namespace {

// The input as the image, read straight from memory. Runs of zeros of at
// least `least_hole` bytes, when it is not 0, are told to the search as the
// holes of a sparse file, which it may pass over.
class memory_image : public image_source {
 public:
  QUENTARO_MODEL memory_image(const std::uint8_t* bytes, std::size_t size, std::size_t least_hole)
      : bytes_(bytes), size_(size) {
    for (std::size_t at = 0; least_hole != 0 && at < size;) {
      std::size_t end = at;
      while (end < size && bytes[end] == 0) ++end;
      if (end - at >= least_hole) holes_.push_back({at, end});
      at = end + 1;
    }
  }
  std::uint64_t size() const override { return size_; }
  QUENTARO_MODEL bool read(std::uint64_t offset, void* bytes, std::size_t count) override {
    if (offset > size_ || count > size_ - offset) return false;
    std::memcpy(bytes, bytes_ + offset, count);
    return true;
  }
  QUENTARO_MODEL void stored_run(std::uint64_t offset, std::uint64_t& begin,
                                 std::uint64_t& end) override {
    begin = offset;
    end = size_;
    for (const auto& [from, to] : holes_) {
      if (to <= begin) continue;
      if (from <= begin) {
        begin = to;
        continue;
      }
      end = from;
      break;
    }
    if (end < begin) end = begin;
  }

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
  std::vector<std::pair<std::size_t, std::size_t>> holes_;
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

QUENTARO_MODEL bool named_or_unassigned(std::uint8_t mask, std::uint8_t row_byte) {
  if (mask == 0 && row_byte == 0xF0) return true;
  for (const key_name& key : key_names) {
    if (key.mask == mask && key.row + 0xF0 == row_byte) return true;
  }
  return false;
}

}  // namespace

int model_titles(const std::uint8_t* at, std::size_t available, std::uint64_t to_end);

namespace {

// What the search tells an observer that asks for pieces of its own: every
// byte of the image in order, each as it stands and a hole's as zeros, no
// piece past the end asked for, and a directory found so far that is one.
class checking_observer : public search_observer {
 public:
  checking_observer(const std::uint8_t* image, std::size_t size, std::size_t hint)
      : last_(size), image_(image), size_(size), hint_(hint) {}

  QUENTARO_MODEL void observe(const std::uint8_t* bytes, std::uint64_t at, std::size_t count,
                              const found_directory* so_far) override {
    require(at == next_ && count > 0 && count <= size_ - at, "every byte once, in order");
    if (bytes != nullptr) {
      require(std::memcmp(bytes, image_ + at, count) == 0, "the bytes as they stand");
      require(at + count <= asked_end_, "a piece ends no later than asked");
    } else {
      for (std::size_t i = 0; i < count; ++i) require(image_[at + i] == 0, "a hole holds zeros");
    }
    next_ = at + count;
    last_ = so_far != nullptr ? so_far->at : size_;
    if (so_far != nullptr) {
      require(model_titles(image_ + so_far->at, size_ - so_far->at, size_ - so_far->at) ==
                  so_far->title_count,
              "a directory found so far is one");
    }
  }

  QUENTARO_MODEL std::uint64_t read_end(std::uint64_t at, std::uint64_t) override {
    asked_end_ = at + 1 + (at * 31 + hint_) % 700;
    return asked_end_;
  }

  std::uint64_t next_ = 0;
  std::uint64_t last_ = 0;  // where the last directory so far begins, or the image's size

 private:
  const std::uint8_t* image_;
  std::size_t size_;
  std::size_t hint_;
  std::uint64_t asked_end_ = 0;
};

}  // namespace

// The rules, position by position, with nothing of the finder's.
QUENTARO_MODEL int model_titles(const std::uint8_t* at, std::size_t available,
                                std::uint64_t to_end) {
  if (available < 20) return 0;
  // Entry 0's offset is the directory's length, 32 × (n + 1) for n titles,
  // asked in few comparisons: the scan asks it at every position.
  const std::uint32_t first = u32(at + 16);
  if (first % 32 != 0 || first < 32 * 2 || first > 32 * 17) return 0;
  const int n = static_cast<int>(first / 32) - 1;
  if (32u * static_cast<std::size_t>(n + 1) > available) return 0;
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
QUENTARO_MODEL int titles_at(const std::uint8_t* image, std::size_t size, std::size_t d) {
  if (d > size) return 0;
  return model_titles(image + d, size - d, size - d);
}

// The last position that holds a directory, or the image's size for none.
QUENTARO_MODEL std::size_t last_directory(const std::uint8_t* image, std::size_t size) {
  for (std::size_t d = size; d-- > 0;) {
    if (titles_at(image, size, d) != 0) return d;
  }
  return size;
}

// The finder's answer, as the plain scan expects it: `expected` is the
// position found, or the image's size for none.
void check_found(const std::uint8_t* image, std::size_t image_size, std::size_t expected,
                 find_status status, const found_directory& found) {
  require(status != find_status::read_error, "a memory image reads");
  require((status == find_status::found) == (expected != image_size),
          "found exactly when one is there");
  if (status != find_status::found) return;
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

}  // namespace

int fuzz_directory_finder(const std::uint8_t* data, std::size_t size) {
  // The first byte picks the way of searching, the next two a position for
  // the check of a given one. One search a run: the fuzzer reaches every way
  // by changing a byte, as it reaches every position.
  if (size < 3) return 0;
  const unsigned way = data[0] % directory_finder_ways;
  const std::size_t hint = (data[1] | data[2] << 8) % (size - 1);
  const std::uint8_t* image = data + 3;
  const std::size_t image_size = size - 3;

  const std::size_t expected = last_directory(image, image_size);
  // The input as it is, or with its runs of zeros told as holes, from a byte
  // long to past what the search carries from one block to the next, as the
  // hint picks.
  memory_image searched(image, image_size, (way & 1) != 0 ? 1 + hint / 7 % 1200 : 0);
  // The search's own blocks, or smaller ones whose edges fall anywhere in
  // the input: one of 1 to 1024 bytes that the hint picks, a block of a
  // single byte, one that holds a few groups of the quick test, or one of the
  // sizes the search works in: an entry, a full directory but a byte, what
  // it carries from one block to the next, and a byte more.
  const std::size_t blocks[] = {search_block, 1 + hint % 1024, 1, 1500, 32, 543, 576, 577};
  const std::size_t block = blocks[way >> 1 & 7];
  found_directory found;
  if ((way & 16) == 0) {
    check_found(image, image_size, expected, find_directory(searched, found, block), found);
  } else {
    // Pieces that end where an observer asks, within the blocks.
    checking_observer observer(image, image_size, hint);
    const find_status status = find_directory(searched, found, block, &observer);
    check_found(image, image_size, expected, status, found);
    // An image with no room for a directory is not read.
    require(observer.next_ == (image_size > 64 ? image_size : 0), "every byte up to the end");
    require(observer.last_ == (status == find_status::found ? expected : image_size),
            "the last directory so far is the one found");
  }

  found_directory at_hint;
  const find_status hinted = directory_at(searched, hint, at_hint);
  require((hinted == find_status::found) == (titles_at(image, image_size, hint) != 0),
          "a given position is judged by the same rules");
  return 0;
}
