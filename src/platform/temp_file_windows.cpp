// The temporary file's part on Windows: the rename over the target and the
// look at what the target is.
#include <windows.h>

#include <string>

#include "platform/temp_file.h"

bool rename_replacing(const char* from, const char* to) {
  const std::wstring source = native_path(from).wstring();
  const std::wstring target = native_path(to).wstring();
  if (source.empty() || target.empty()) return false;
  // Fails, leaving the old file as it was, when another program holds it
  // open without letting it be deleted.
  return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool remove_file(const char* path) {
  const std::wstring name = native_path(path).wstring();
  return !name.empty() && DeleteFileW(name.c_str()) != 0;
}

bool may_be_replaced(const char* path, const kept_files& kept) {
  const std::wstring name = native_path(path).wstring();
  if (name.empty()) return false;
  // Opened for no access at all, the link itself rather than what it leads
  // to, and a folder too, only to be looked at.
  HANDLE file = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ordinary =
      GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
  CloseHandle(file);
  return ordinary && !kept.holds({info.dwVolumeSerialNumber,
                                  std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow});
}
