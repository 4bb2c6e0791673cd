#include "list/image_source.h"

#include <cstring>
#include <filesystem>
#include <system_error>

bool memory_image::read(std::uint64_t offset, void* bytes, std::size_t count) {
  if (offset > size_ || count > size_ - offset) return false;
  std::memcpy(bytes, bytes_ + offset, count);
  return true;
}

file_image::open_status file_image::open(const char* path) {
  std::error_code error;
  // An error for anything but a regular file, which is thus never opened.
  const std::uintmax_t bytes = std::filesystem::file_size(path, error);
  if (error) return open_status::not_found;
  file_.open(path, std::ios::binary);
  if (!file_) return open_status::not_found;
  size_ = bytes;
  return bytes == 0 ? open_status::empty : open_status::ok;
}

bool file_image::read(std::uint64_t offset, void* bytes, std::size_t count) {
  if (offset > size_ || count > size_ - offset) return false;
  file_.clear();
  file_.seekg(static_cast<std::streamoff>(offset));
  file_.read(static_cast<char*>(bytes), static_cast<std::streamsize>(count));
  return static_cast<std::size_t>(file_.gcount()) == count;
}
