// Folders on Windows, by the wide name that native_path gives, as every file
// operation: CreateDirectoryW refuses a taken name, and MoveFileExW without
// MOVEFILE_REPLACE_EXISTING never replaces one.
#include <windows.h>

#include <string>

#include "platform/native_file.h"
#include "platform/native_folder.h"

namespace {

std::wstring wide(const char* path) { return native_path(path).wstring(); }

}  // namespace

bool create_new_folder(const char* path) {
  const std::wstring name = wide(path);
  return !name.empty() && CreateDirectoryW(name.c_str(), nullptr) != 0;
}

bool remove_empty_folder(const char* path) {
  const std::wstring name = wide(path);
  return !name.empty() && RemoveDirectoryW(name.c_str()) != 0;
}

bool rename_to_free_name(const char* from, const char* to) {
  const std::wstring source = wide(from);
  const std::wstring target = wide(to);
  return !source.empty() && !target.empty() && MoveFileExW(source.c_str(), target.c_str(), 0) != 0;
}
