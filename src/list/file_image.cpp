#include "list/file_image.h"

#include <algorithm>

namespace {

// How much the system is made to read ahead of a search when a block must
// come from the disk: the part of the image below it, read forward, which is
// how the system reads fastest and keeps what it read in large pieces (read
// back, or fetched by posix_fadvise WILLNEED, an image stays cached in single
// pages, and every later read of it takes about three times as long).
constexpr std::uint64_t read_ahead = std::uint64_t{32} << 20;

}  // namespace

bool file_image::open(const char* path) {
  size_ = 0;
  if (!file_.open_input(path)) return false;
  if (file_.regular_size(size_)) {
    read_from_ = size_;
    return true;
  }
  file_.close();
  size_ = 0;
  return false;
}

bool file_image::read(std::uint64_t offset, void* bytes, std::size_t count) {
  if (offset > size_ || count > size_ - offset) return false;
  auto* at = static_cast<char*>(bytes);
  while (count > 0) {
    // A read that ends early is a file that has shrunk since it was opened.
    const std::int64_t n = file_.read_at(offset, at, count);
    if (n <= 0) return false;
    at += n;
    offset += static_cast<std::uint64_t>(n);
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

bool file_image::read_back(std::uint64_t offset, void* bytes, std::size_t count) {
  if (offset > size_ || count > size_ - offset) return false;
  // What the system holds is read at once, so that a search of an image in
  // memory costs no more than its reads.
  const std::int64_t held = file_.read_held_at(offset, bytes, count);
  if (held < 0) return read(offset, bytes, count);
  if (static_cast<std::uint64_t>(held) == count) return true;
  if (offset < read_from_) {
    // The bytes go through the caller's buffer, which the read below fills.
    const std::uint64_t from = offset > read_ahead ? offset - read_ahead : 0;
    const std::uint64_t to = std::min(read_from_, offset + count);
    for (std::uint64_t at = from; at < to;) {
      const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(count, to - at));
      if (!read(at, bytes, piece)) return false;
      at += piece;
    }
    read_from_ = from;
    return read(offset, bytes, count);
  }
  const auto done = static_cast<std::size_t>(held);
  return read(offset + done, static_cast<char*>(bytes) + done, count - done);
}
