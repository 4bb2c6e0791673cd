#include "list/file_image.h"

#include <filesystem>
#include <system_error>

#include "common/native_file.h"

bool file_image::open(const char* path) {
  // The same name for both calls: on Windows the UTF-8 text made wide.
  const std::filesystem::path name = native_path(path);
  std::error_code error;
  // An error for anything but a regular file, which is thus never opened.
  const std::uintmax_t bytes = std::filesystem::file_size(name, error);
  if (error) return false;
  file_.open(name, std::ios::binary);
  if (!file_) return false;
  size_ = bytes;
  return true;
}

bool file_image::read(std::uint64_t offset, void* bytes, std::size_t count) {
  if (offset > size_ || count > size_ - offset) return false;
  file_.clear();
  file_.seekg(static_cast<std::streamoff>(offset));
  file_.read(static_cast<char*>(bytes), static_cast<std::streamsize>(count));
  return static_cast<std::size_t>(file_.gcount()) == count;
}
