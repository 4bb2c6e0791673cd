#include "list/file_image.h"

#include <algorithm>

namespace {

// How far below a read back the system is asked to fetch, when it has to go
// to the disk: far enough that the disk is never idle while a block is
// searched, and asked again only when half of it has been read. It is asked
// piece by piece from the top, so that what is read first comes first.
constexpr std::uint64_t fetch_ahead = std::uint64_t{32} << 20;
constexpr std::uint64_t fetch_piece = std::uint64_t{2} << 20;

}  // namespace

bool file_image::open(const char* path) {
  size_ = 0;
  if (!file_.open_input(path)) return false;
  if (file_.regular_size(size_)) {
    fetched_from_ = size_;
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
  // What the system holds is read without a word to it, so that searching an
  // image in memory costs no more than its reads.
  const std::int64_t held = file_.read_held_at(offset, bytes, count);
  if (held >= 0 && static_cast<std::uint64_t>(held) == count) return true;
  const std::size_t done = held > 0 ? static_cast<std::size_t>(held) : 0;
  if (offset < fetched_from_ + fetch_ahead / 2) {
    const std::uint64_t from = offset > fetch_ahead ? offset - fetch_ahead : 0;
    const std::uint64_t to = std::min(fetched_from_, offset + count);
    for (std::uint64_t piece_top = to; piece_top > from;) {
      const std::uint64_t piece_bottom = piece_top - std::min(fetch_piece, piece_top - from);
      file_.will_read(piece_bottom, piece_top - piece_bottom);
      piece_top = piece_bottom;
    }
    fetched_from_ = std::min(fetched_from_, from);
  }
  return read(offset + done, static_cast<char*>(bytes) + done, count - done);
}

std::int64_t file_image::copy_to(native_file& file, std::uint64_t offset, std::size_t count) {
  if (offset > size_ || count > size_ - offset) return -1;
  return file_.copy_to(file, offset, count);
}
