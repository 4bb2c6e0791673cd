// Folders where there is no platform layer of our own: std::filesystem,
// whose rename may replace an empty folder, so the new name is looked at
// first.
#include <filesystem>
#include <system_error>

#include "common/native_folder.h"

namespace fs = std::filesystem;

bool create_new_folder(const char* path) {
  std::error_code error;
  return fs::create_directory(path, error) && !error;
}

bool remove_empty_folder(const char* path) {
  std::error_code error;
  return fs::remove(path, error) && !error;
}

bool rename_to_free_name(const char* from, const char* to) {
  std::error_code error;
  if (fs::symlink_status(to, error).type() != fs::file_type::not_found) return false;
  fs::rename(from, to, error);
  return !error;
}
