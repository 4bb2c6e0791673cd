#include "list/file_image.h"

bool file_image::open(const char* path) {
  size_ = 0;
  if (!file_.open_input(path)) return false;
  if (file_.regular_size(size_)) return true;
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
